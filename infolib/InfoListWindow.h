#pragma once

#include <QString>
#include <QWidget>

#include "InfoListProperty.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBGrid;
class TDataSetModel;
class TLazyConnection;
class TfrmInfoListProperty;

// What tells one information list from another: its tables, columns and texts.
struct InfoListSpec {
    InfoTable data;
    QString objectName;
    QString caption;
    QString gridName;      // DBGrid_WebURL
    QStringList gridColumns;
    // The search page: its combo's caption, its two fields' captions and columns.
    QString typeCaption;
    QString searchCaption1;
    QString searchField1;
    QString searchCaption2;
    QString searchField2;
    QString orderBy;       // empty: no order
    QString badTypeMessage;
    QString notFoundMessage;
    // " 删 除 " asks deletePrefix + name + deleteSuffix.
    QString deletePrefix;
    QString deleteSuffix;
};

// The information-list pattern: a grid on a data set of the reference data module, a page "查询"
// with a category combo, two text fields and "查找", a page "维护" with new, delete and edit, and a
// modal editor. Each list gives its spec and its editor; the rest is here.
class TInfoListWindow : public QWidget {
    Q_OBJECT
public:
    TInfoListWindow(const InfoListSpec& spec, TDataSetModel* dataSet, TDataSetModel* typeDataSet,
                    QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QComboBox* ComboBox3;       // categories, then "--全部--"
    QLineEdit* LabeledEdit1;    // the first search field
    QLineEdit* LabeledEdit2;    // the second search field
    QPushButton* BitBtn2;       // 查找
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnEdit;
    TDBGrid* grid;

    // Fills the search combo with the categories and "--全部--" last.
    void loadSearchTypes();

public slots:
    void Search();
    void UpdateCommands();
    void NewRecord();
    void DeleteRecord();
    void EditRecord();

protected:
    void showEvent(QShowEvent* event) override;
    // The editor of this list, empty and in insert mode.
    virtual TfrmInfoListProperty* createEditor() = 0;
    // A double click on a record.
    virtual void recordDoubleClicked(int record) = 0;
    // A list whose second search field cannot be tested in SQL (the password book's sealed
    // contents) answers false here and filters the rows read itself; an empty text means no filter.
    virtual bool secondFieldInSql() const { return true; }
    virtual void filterSecondField(const QString& /*text*/) {}
    // Opens the editor on a record in update or view mode.
    void openEditorOn(int record, bool viewOnly);
    QHBoxLayout* maintenanceBar() const { return m_maintenanceBar; }
    TLazyConnection* connection() const;

    const InfoListSpec m_spec;
    TDataSetModel* m_dataSet;
    TDataSetModel* m_typeDataSet;

private:
    QHBoxLayout* m_maintenanceBar;
};
