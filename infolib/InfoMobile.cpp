/*
 * Shows the mobile number segments in a grid over the shared data set ADOQuery_MobileTelephone and
 * lets the user search, add, edit, view and delete them. The search page turns the typed city and
 * digits into a parameterised statement from SearchStatement and reopens the data set with it. The
 * maintenance page's buttons open TfrmMobileTelephoneProperty, or run a DELETE on the segment
 * connection, and then requery. The data set is opened on the first show if it is not open yet.
 * Delete and Edit are enabled only while it holds rows, rechecked on every model reset.
 */
#include "InfoMobile.h"

#include "DBGrid.h"
#include "DataModuleResourceData.h"
#include "DbQuery.h"
#include "InfoLibForm.h"
#include "InfoLibSearch.h"
#include "MobileTelephoneProperty.h"
#include "PinyinSearch.h"
#include "Prompt.h"
#include "ResourceDataControls.h"
#include "SqlCondition.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using InfoLibSearch::showDatabaseError;

TfrmInfoMobile::TfrmInfoMobile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInfoMobile"));
    setWindowTitle(QStringLiteral("手机号码地区"));
    setWindowState(Qt::WindowMaximized);

    // The shared helper builds the tab control with a search page, a maintenance page (pages.keep)
    // and the three maintenance buttons; this form only lays them out.
    const InfoLibForm::ListPages pages = InfoLibForm::newListPages(this);
    PageControl1 = pages.control;
    btnNew = pages.btnNew;
    btnDelete = pages.btnDelete;
    btnEdit = pages.btnEdit;

    QWidget* searchPage = pages.search;
    LabeledEdit1 = new QLineEdit(searchPage);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    // At most seven characters, and the validator accepts only digits, so what the user types into
    // the code condition is a digit string or nothing.
    LabeledEdit1->setMaxLength(7);
    LabeledEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), LabeledEdit1));
    ComboBox5 = InfoLibSearch::newSearchCombo(QStringLiteral("ComboBox5"), searchPage);
    BitBtn2 = InfoLibForm::newButton(QStringLiteral("查找"), QStringLiteral("BitBtn2"), searchPage);
    auto* search = new QHBoxLayout(searchPage);
    // Each caption becomes a buddy label placed just before the control it names, all in one
    // search row ending with the find button.
    const std::pair<const char*, QWidget*> fields[] = {{"手机前七位号码：", LabeledEdit1}, {"请输入或选择城市：", ComboBox5}};
    for (const auto& [caption, control] : fields) {
        auto* label = new QLabel(QString::fromUtf8(caption), searchPage);
        label->setBuddy(control);
        search->addWidget(label);
        search->addWidget(control);
    }
    search->addWidget(BitBtn2);
    search->addStretch();

    auto* maintenance = new QHBoxLayout(pages.keep);
    for (QPushButton* b : {btnNew, btnDelete, btnEdit})
        maintenance->addWidget(b);
    maintenance->addStretch();

    TDataModuleResourceData* dm = DataModuleResourceData;
    DBGrid_MobileTelephone = new TDBGrid(this);
    DBGrid_MobileTelephone->setObjectName(QStringLiteral("DBGrid_MobileTelephone"));
    DBGrid_MobileTelephone->setDataSet(&dm->ADOQuery_MobileTelephone);
    DBGrid_MobileTelephone->setColumns({"up_city", "up_type", "MobileTelephoneCode"});
    DBGrid_MobileTelephone->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(DBGrid_MobileTelephone, 1);
    // Capping the tabs at their preferred height leaves all extra space to the grid, which was
    // added with stretch 1.
    PageControl1->setMaximumHeight(PageControl1->sizeHint().height());
    PageControl1->setCurrentIndex(0);

    // Pinyin lookup is attached before the cities are loaded; a load failure is reported, but the
    // window is still built.
    TPinyinComboSearch::attach(ComboBox5);
    // ComboBox5 is filled from the City table's CityName and CityID columns, but Search uses only
    // the combo's text.
    if (!ComboBoxLoadData(*dm, ComboBox5, &dm->ADOConnection_MobileTelephone, {}, QStringLiteral("City"),
                          QStringLiteral("CityName"), false, QStringLiteral("CityID"), false, {}))
        showDatabaseError(this, dm->lastError());

    connect(BitBtn2, &QPushButton::clicked, this, &TfrmInfoMobile::Search);
    connect(btnNew, &QPushButton::clicked, this, &TfrmInfoMobile::NewRecord);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmInfoMobile::DeleteRecord);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmInfoMobile::EditRecord);
    connect(DBGrid_MobileTelephone, &TDBGrid::recordDoubleClicked, this, &TfrmInfoMobile::ViewRecord);
    // Any reset of the shared data set's model re-runs UpdateCommands, so Delete and Edit follow
    // the current row count.
    connect(&dm->ADOQuery_MobileTelephone, &QAbstractItemModel::modelReset, this, &TfrmInfoMobile::UpdateCommands);
}

void TfrmInfoMobile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // The data set is opened only if it is not already open, so rows from an earlier search are
    // kept; a failed open is shown and the buttons then stay disabled.
    if (!segments.isOpen() && !segments.open())
        showDatabaseError(this, segments.lastError());
    UpdateCommands();
}

void TfrmInfoMobile::UpdateCommands()
{
    const TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // A closed data set counts as empty, so Delete and Edit stay disabled until it is open with at
    // least one row.
    const bool rows = segments.isOpen() && segments.recordCount() > 0;
    btnDelete->setEnabled(rows);
    btnEdit->setEnabled(rows);
}

SqlCondition TfrmInfoMobile::SearchStatement(const QString& city, const QString& code)
{
    // addText stores each value and returns the placeholder that goes into the SQL text; the
    // returned SqlCondition carries both.
    SqlCondition s;
    QStringList conditions;
    if (!city.isEmpty())
        conditions << QStringLiteral("MobileTelephoneCity IN (SELECT CityID FROM City WHERE CityName LIKE %1)")
                          .arg(s.addText(SqlCondition::likePattern(city)));
    if (!code.isEmpty())
        conditions << QStringLiteral("MobileTelephoneCode LIKE %1").arg(s.addText(SqlCondition::likePattern(code)));
    QString sql = QStringLiteral("SELECT * FROM MobileTelephone");
    // With both texts empty no WHERE clause is added, and every segment is listed.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    s.setText(sql);
    return s;
}

void TfrmInfoMobile::Search()
{
    // The city is matched by the text typed, also one that is not in the list.
    TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // The statement and its bound values replace the data set's query; open then runs it, and the
    // count of matches is reported.
    InfoLibSearch::setStatement(segments, SearchStatement(ComboBox5->currentText(), LabeledEdit1->text()));
    if (!segments.open()) {
        showDatabaseError(this, segments.lastError());
        return;
    }
    InfoLibSearch::reportFound(segments.recordCount(), QStringLiteral("没有找到符合条件的记录"), this);
}

void TfrmInfoMobile::NewRecord()
{
    TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // The editor is opened even when opening the data set failed; the failure is only shown.
    if (!segments.isOpen() && !segments.open())
        showDatabaseError(this, segments.lastError());
    TfrmMobileTelephoneProperty editor(this);
    editor.exec();
    UpdateCommands();
}

void TfrmInfoMobile::openEditorOn(int record, bool viewOnly)
{
    const TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // Guards both the Edit and the double-click paths against an index outside the loaded rows.
    if (record < 0 || record >= segments.recordCount())
        return;
    TfrmMobileTelephoneProperty editor(this);
    // The editor gets the row's key as an integer, plus the digits and the same type and city
    // texts the grid shows.
    editor.setRecord(viewOnly ? TfrmMobileTelephoneProperty::Mode::View : TfrmMobileTelephoneProperty::Mode::Update,
                     segments.text(record, QStringLiteral("MobileTelephoneID")).toLongLong(),
                     segments.text(record, QStringLiteral("MobileTelephoneCode")),
                     segments.text(record, QStringLiteral("up_type")), segments.text(record, QStringLiteral("up_city")));
    editor.exec();
}

void TfrmInfoMobile::EditRecord()
{
    // -1 means the grid has no current row.
    const int record = DBGrid_MobileTelephone->currentRecord();
    if (record < 0)
        return;
    openEditorOn(record, false);
    // The grid shows the segment as saved.
    TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    // This runs whether the dialog was saved or cancelled.
    if (!segments.requery())
        showDatabaseError(this, segments.lastError());
}

void TfrmInfoMobile::ViewRecord(int record)
{
    openEditorOn(record, true);
}

void TfrmInfoMobile::DeleteRecord()
{
    TDataSetModel& segments = DataModuleResourceData->ADOQuery_MobileTelephone;
    const int record = DBGrid_MobileTelephone->currentRecord();
    if (record < 0)
        return;
    const QString code = segments.text(record, QStringLiteral("MobileTelephoneCode"));
    // Nothing is deleted unless the user confirms a prompt that names the segment's digits.
    if (!Prompt::question(QStringLiteral("您确定要删除号码段:") + code + QStringLiteral("吗？"), this, QStringLiteral("提示")))
        return;
    TLazyConnection* c = &DataModuleResourceData->ADOConnection_MobileTelephone;
    // The DELETE runs on the segment connection itself, which has to be connected first; the data
    // set is only requeried afterwards.
    if (!c->Connect()) {
        showDatabaseError(this, c->lastError());
        return;
    }
    DbQuery del(c);
    del.setSql(QStringLiteral("DELETE FROM MobileTelephone WHERE MobileTelephoneID = :Key"));
    // The row's MobileTelephoneID, read as text and converted with toLongLong, is bound as the
    // integer :Key.
    del.bindInteger(QStringLiteral("Key"), segments.text(record, QStringLiteral("MobileTelephoneID")).toLongLong());
    if (!del.exec()) {
        showDatabaseError(this, del.lastError());
        return;
    }
    // A failed DELETE has already returned, so the grid is refreshed only after a delete that ran.
    if (!segments.requery())
        showDatabaseError(this, segments.lastError());
}
