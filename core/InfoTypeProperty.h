#pragma once

#include "WindowInterfaces.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDataSetModel;
class TLazyConnection;

// The category editor: adds names to a category table and deletes them, for every kind of category
// the program keeps (product categories, the information library's categories, the cities and SIM
// card kinds of the mobile number ranges). EditCategoryTable opens it and hands it the connection
// (or a database file), the table, its name column and the data set its grid shows.
//
// New names go through AddUniqueNameRow, which refuses a name that is already there. A category
// that is still used is never deleted: the database refuses the delete (its triggers say
// "此分类已经使用，不能删除！") and the editor says so; any other refusal is shown with its reason.
class TfrmInfoTypeProperty : public QDialog, public ICategoryEditor {
    Q_OBJECT
public:
    explicit TfrmInfoTypeProperty(QWidget* parent = nullptr);

    QPointer<TLazyConnection> Connection;
    QString ConnectionString;
    QString TableName;
    QString NameFieldName;

    QLabel* lblName;
    QLineEdit* LabeledEdit1;
    TDBGrid* DBGrid1;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnClose;
    QPushButton* btnDelete;

    void SetCategoryTable(const Table& table) override;
    // The text left in the edit box.
    QString EditText() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Adds the edit's text; true when the row went in (the grid then shows it).
    bool addName();
    void saveAndNew();
    void saveAndClose();
    void deleteCategory();
    void reopenDataSet();
    // The table's key column: "ID", else the table's name followed by "ID".
    QString keyColumn() const;

    QPointer<TDataSetModel> m_dataSet;
};
