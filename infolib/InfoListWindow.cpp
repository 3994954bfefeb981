/*
 * Implements the generic information-list window: a tab control with a search page and a
 * maintenance page, above a grid bound to a data set of the reference data module. Search builds a
 * SELECT from the spec with bound conditions and opens the data set. New and edit go through the
 * subclass's editor from createEditor; delete runs a DELETE on the main connection. Afterwards the
 * data set is requeried or reopened so the grid follows. UpdateCommands sets the maintenance
 * buttons from the row count and view-only state. It runs on show, after new, and on the data
 * set's reset and row-removal signals.
 */
#include "InfoListWindow.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "ResourceDataControls.h"
#include "DbQuery.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "InfoListProperty.h"
#include "PinyinSearch.h"
#include "Prompt.h"
#include "SqlCondition.h"
#include "ViewOnlyData.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

namespace {
// The item appended after the categories; choosing it, like leaving the combo empty, drops the
// category condition.
const QString AllTypes = QStringLiteral("--全部--");
} // namespace

TInfoListWindow::TInfoListWindow(const InfoListSpec& spec, TDataSetModel* dataSet, TDataSetModel* typeDataSet,
                                 QWidget* parent)
    : QWidget(parent), m_spec(spec), m_dataSet(dataSet), m_typeDataSet(typeDataSet)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);
    setWindowState(Qt::WindowMaximized);

    const InfoLibForm::ListPages pages = InfoLibForm::newListPages(this);
    PageControl1 = pages.control;
    QWidget* searchPage = pages.search;
    QWidget* keepPage = pages.keep;
    btnNew = pages.btnNew;
    btnDelete = pages.btnDelete;
    btnEdit = pages.btnEdit;

    ComboBox3 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox3"), searchPage);
    LabeledEdit1 = new QLineEdit(searchPage);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit2 = new QLineEdit(searchPage);
    LabeledEdit2->setObjectName(QStringLiteral("LabeledEdit2"));
    BitBtn2 = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("BitBtn2"), searchPage);
    auto* search = new QHBoxLayout(searchPage);
    // Each pair gives a caption and its control. They sit side by side in one row, followed by the
    // find button and a stretch that takes the spare width.
    const std::pair<QString, QWidget*> fields[] = {
        {spec.typeCaption, ComboBox3}, {spec.searchCaption1, LabeledEdit1}, {spec.searchCaption2, LabeledEdit2}};
    for (const auto& [caption, control] : fields) {
        auto* label = new QLabel(caption, searchPage);
        label->setBuddy(control);
        search->addWidget(label);
        search->addWidget(control);
    }
    search->addWidget(BitBtn2);
    search->addStretch();

    m_maintenanceBar = new QHBoxLayout(keepPage);
    for (QPushButton* b : {btnNew, btnDelete, btnEdit})
        m_maintenanceBar->addWidget(b);
    m_maintenanceBar->addStretch();

    grid = new TDBGrid(this);
    grid->setObjectName(spec.gridName);
    grid->setDataSet(dataSet);
    grid->setColumns(spec.gridColumns);
    // Category, name, value (an address or a path wants room), note.
    const int widths[] = {100, 160, 300};
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(grid, 1);
    // Capping the tab control at its preferred height leaves all remaining height to the grid,
    // which has stretch 1.
    PageControl1->setMaximumHeight(PageControl1->sizeHint().height());
    PageControl1->setCurrentIndex(0);

    TPinyinComboSearch::attach(ComboBox3);
    loadSearchTypes();

    connect(BitBtn2, &QPushButton::clicked, this, &TInfoListWindow::Search);
    connect(btnNew, &QPushButton::clicked, this, &TInfoListWindow::NewRecord);
    connect(btnDelete, &QPushButton::clicked, this, &TInfoListWindow::DeleteRecord);
    connect(btnEdit, &QPushButton::clicked, this, &TInfoListWindow::EditRecord);
    connect(grid, &TDBGrid::recordDoubleClicked, this, [this](int record) { recordDoubleClicked(record); });
    connect(dataSet, &QAbstractItemModel::modelReset, this, &TInfoListWindow::UpdateCommands);
    connect(dataSet, &QAbstractItemModel::rowsRemoved, this, &TInfoListWindow::UpdateCommands);
}

TLazyConnection* TInfoListWindow::connection() const
{
    return &DataModuleResourceData->ADOConnection_Main;
}

void TInfoListWindow::loadSearchTypes()
{
    TDataModuleResourceData* dm = DataModuleResourceData;
    if (!ComboBoxLoadData(*dm, ComboBox3, connection(), {}, m_spec.data.typeTable, m_spec.data.typeNameField, false,
                              m_spec.data.typeTable + QStringLiteral("ID"), false, {}))
        showDatabaseError(this, dm->lastError());
    // The sentinel is added after the load, so it is last. Index -1 and an empty edit text leave
    // the combo blank, so a first search has no category filter.
    ComboBox3->addItem(AllTypes);
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText(QString());
}

void TInfoListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The data set is opened on first show only; an already open set is kept, so showing the
    // window again does not rerun the query.
    if (!m_dataSet->isOpen() && !m_dataSet->open())
        showDatabaseError(this, m_dataSet->lastError());
    UpdateCommands();
}

void TInfoListWindow::UpdateCommands()
{
    // A closed or empty data set counts as no rows. Delete and edit need a row, while new needs
    // only writable data.
    const bool rows = m_dataSet->isOpen() && m_dataSet->recordCount() > 0;
    // A list kept in data that may only be viewed is looked through, not changed.
    const bool writable = !ViewOnlyData::Active();
    btnNew->setEnabled(writable);
    btnDelete->setEnabled(writable && rows);
    btnEdit->setEnabled(writable && rows);
}

void TInfoListWindow::Search()
{
    QStringList conditions;
    QList<std::pair<QString, QString>> values;
    const QString type = ComboBox3->currentText();
    if (!type.isEmpty() && type != AllTypes) {
        // A key of "-1" ends the search with nothing run; the badTypeMessage is handed to
        // GetComboSelectedValue for that case.
        const QString key = GetComboSelectedValue(ComboBox3, m_spec.badTypeMessage);
        if (key == QLatin1String("-1"))
            return;
        conditions << m_spec.data.typeField + QStringLiteral(" = :TypeKey");
        values.append({QStringLiteral("TypeKey"), key});
    }
    // Texts are trimmed, so a field holding only blanks adds no condition.
    const QString first = LabeledEdit1->text().trimmed();
    if (!first.isEmpty()) {
        conditions << m_spec.searchField1 + QStringLiteral(" LIKE :First");
        values.append({QStringLiteral("First"), SqlCondition::likePattern(first)});
    }
    const QString second = LabeledEdit2->text().trimmed();
    // When the subclass tests the second field itself, filterSecondField is called, with an empty
    // text too, and no SQL condition is added.
    if (!secondFieldInSql()) {
        filterSecondField(second);
    } else if (!second.isEmpty()) {
        conditions << m_spec.searchField2 + QStringLiteral(" LIKE :Second");
        values.append({QStringLiteral("Second"), SqlCondition::likePattern(second)});
    }
    // For example, a chosen category and a first text give SELECT * FROM table WHERE typeField =
    // :TypeKey AND searchField1 LIKE :First, then ORDER BY when the spec sets one.
    QString sql = QStringLiteral("SELECT * FROM ") + m_spec.data.table;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!m_spec.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_spec.orderBy;
    m_dataSet->setSql(sql);
    // Every value, the category key included, is bound as plain text.
    for (const auto& [name, value] : values)
        m_dataSet->bindPlainText(name, value);
    if (!m_dataSet->open()) {
        showDatabaseError(this, m_dataSet->lastError());
        return;
    }
    InfoLibSearch::reportFound(m_dataSet->recordCount(), m_spec.notFoundMessage, this);
}

void TInfoListWindow::NewRecord()
{
    // The set is opened first, so the editor's Save, which requeries only an open set, shows each
    // inserted row at once.
    if (!m_dataSet->isOpen() && !m_dataSet->open())
        showDatabaseError(this, m_dataSet->lastError());
    TfrmInfoListProperty* editor = createEditor();
    // Category edits inside the editor refill this window's search combo, and that refill clears
    // its current choice.
    connect(editor, &TfrmInfoListProperty::typesChanged, this, &TInfoListWindow::loadSearchTypes);
    editor->exec();
    // The editor is modal, so it is deleted as soon as exec returns.
    delete editor;
    UpdateCommands();
}

void TInfoListWindow::openEditorOn(int record, bool viewOnly)
{
    // Rows outside the data set are ignored, so a stale index opens nothing.
    if (record < 0 || record >= m_dataSet->recordCount())
        return;
    TfrmInfoListProperty* editor = createEditor();
    connect(editor, &TfrmInfoListProperty::typesChanged, this, &TInfoListWindow::loadSearchTypes);
    // gridColumns is read by position: 0 is the category, 1 the name, 2 the value and 3 the note.
    // A spec needs at least four columns for these at() calls.
    const QStringList columns = m_spec.gridColumns; // type, name, value, remark
    editor->setRecord(viewOnly ? TfrmInfoListProperty::Mode::View : TfrmInfoListProperty::Mode::Update,
                      m_dataSet->text(record, m_spec.data.keyField).toLongLong(), m_dataSet->text(record, columns.at(1)),
                      m_dataSet->text(record, columns.at(2)), m_dataSet->text(record, columns.at(0)),
                      m_dataSet->text(record, columns.at(3)));
    editor->exec();
    delete editor;
}

void TInfoListWindow::EditRecord()
{
    const int record = grid->currentRecord();
    if (record < 0)
        return;
    openEditorOn(record, false);
    // The requery runs whatever the editor did, so an update shows in the grid.
    if (!m_dataSet->requery())
        showDatabaseError(this, m_dataSet->lastError());
}

void TInfoListWindow::DeleteRecord()
{
    const int record = grid->currentRecord();
    if (record < 0)
        return;
    const QString name = m_dataSet->text(record, m_spec.data.nameField);
    // The question is deletePrefix, then the record's name, then deleteSuffix.
    if (!Prompt::question(m_spec.deletePrefix + name + m_spec.deleteSuffix, this, QStringLiteral("提示")))
        return;
    if (!connection()->Connect()) {
        showDatabaseError(this, connection()->lastError());
        return;
    }
    DbQuery del(connection());
    del.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :Key").arg(m_spec.data.table, m_spec.data.keyField));
    // The key is read from the row as text and converted; a text that is not a number converts to
    // 0.
    del.bindInteger(QStringLiteral("Key"), m_dataSet->text(record, m_spec.data.keyField).toLongLong());
    if (!del.exec()) {
        showDatabaseError(this, del.lastError());
        return;
    }
    // After the delete, the data set is requeried so the grid drops the row.
    if (!m_dataSet->requery())
        showDatabaseError(this, m_dataSet->lastError());
}
