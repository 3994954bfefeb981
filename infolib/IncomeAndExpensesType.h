#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDBGrid;

// The income and expense categories of the cash journal: each a name and its kind ("收入", "支出",
// "其他" or a kind of the user's own).
class TfrmIncomeAndExpensesType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIncomeAndExpensesType(QWidget* parent = nullptr);

    TDBGrid* DBGrid1;
    QComboBox* ComboBox1;   // 分类类别
    QLineEdit* LabeledEdit2; // 收支分类
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnDelete;

    // The name left in the edit box when the window closes.
    QString editText() const;

public slots:
    bool SaveIncomeCategory();
    void DeleteCategory();
};
