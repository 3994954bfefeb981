#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class TDBGrid;

// The cash journal: the entries of a period or of a search, with their running balance and the
// period's sums in the window's own status bar.
class TfrmCheck : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCheck(QWidget* parent = nullptr);

    QTabWidget* PageControl1;     // pages 查询 and 维护
    QComboBox* ComboBox1;         // 选择视图
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnEdit;
    QDateEdit* DateTimePicker2;   // 起始
    QDateEdit* DateTimePicker1;   // 截至
    QComboBox* ComboBox2;         // 收支类型, "全部分类" last
    QLineEdit* Edit1;             // 说明
    QPushButton* BitBtn1;         // 查找
    TDBGrid* DBGrid_Financing;
    QStatusBar* StatusBar1;

    // The text of a status panel, 0 to 9.
    QString panelText(int panel) const;

public slots:
    void RunJournalView();
    void SearchJournal();
    void UpdateJournalCommands();
    void NewEntry();
    void EditEntry();
    void DeleteEntry();
    void ViewEntry(int record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Bindings = QList<std::pair<QString, QString>>;
    // Runs the condition in the grid's data set and fills the status panels from the same rows.
    bool runCondition(const QString& condition, const Bindings& values);
    void showStatistics();
    void openEditor(int mode, int record);
    void loadSearchCategories();

    QLabel* m_panels[10] = {};
    QString m_condition;
    Bindings m_values;
};
