#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Changes the login password of the business database in use. Created for each use from the
// login dialog and freed when it closes.
class TfrmChangeSystemPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeSystemPassword(QWidget* parent = nullptr);

    QLineEdit* LabeledEdit1; // 旧口令
    QLineEdit* LabeledEdit2; // 新口令
    QLineEdit* LabeledEdit3; // 确认口令
    QPushButton* BitBtn1;    // 确定(&O)
    QPushButton* BitBtn2;    // 取消(&C)

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
