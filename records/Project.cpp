/*
 * Builds the project list window: its columns, its fixed, keyword and search views, a summary
 * panel, and the commands on the toolbar and in the context menu. readSummary and
 * UpdateCommandStates override RecordListWindow hooks for the selected record. The first fills the
 * panel; the second enables the process steps that ProjectProcessCommands allows from the Process
 * value read through StateStatement. setProcess writes a new state, rewrites the row's 状态 cell and
 * reselects the row, so that both summary and commands are read again.
 */
#include "Project.h"

#include "Clock.h"
#include "Common.h"
#include "FormNames.h"
#include "DbConversions.h"
#include "RecordValues.h"
#include "SubListPage.h"
#include "ViewOnlyData.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

namespace {
// Index of the 状态 cell among the display columns after ID: 主题 0, 客户 1, 状态 2.
constexpr int ProcessColumn = 2;

// The number is placed into the text directly; only the Process enum values are passed here.
SqlCondition projectsInProcess(int process)
{
    return SqlCondition(QStringLiteral("SELECT ID FROM Project WHERE Process=%1").arg(process));
}
} // namespace

// Aggregate order is start, pause, resume, complete, fail. For example, InProgress (2) gives
// pause, complete and fail. Any other value, including the -1 and 0 that UpdateCommandStates
// derives from unreadable or empty text, gets the default with all five false.
ProjectProcessCommands ProjectProcessCommands::forProcess(int process)
{
    switch (process) {
    case TfrmProject::NotStarted:
        return {true, false, true, true, true};
    case TfrmProject::InProgress:
        return {false, true, false, true, true};
    case TfrmProject::Paused:
        return {false, false, true, true, true};
    default:
        return {};
    }
}

// The six display columns after ID line up with the six addColumn calls below and with the six
// data types; only Premoney, the fifth, is read as money.
TfrmProject::TfrmProject(QWidget* parent)
    : RecordListWindow(
          Setup{QStringLiteral("frmProject"), QStringLiteral("项目列表"), QStringLiteral("Project"), QStringLiteral("lvwAll"),
                QStringLiteral("pmuProject"), QStringLiteral("项目对象"), QStringLiteral("项目"),
                SqlCondition(QStringLiteral(
                    "SELECT Project.ID AS ID, Project.Subject, Customer.Name AS Customer, ProjectProcess.Name, "
                    "Probability.Name, Premoney, Project.Remark FROM Project LEFT JOIN ProjectProcess ON "
                    "Project.Process=ProjectProcess.ID LEFT JOIN Probability ON Project.Probability=Probability.ID "
                    "LEFT JOIN Customer ON Project.Customer=Customer.ID")),
                {dtString, dtString, dtString, dtString, dtMoney, dtString}},
          parent)
{
    // Columns are added in statement order, so 状态 lands at ProcessColumn.
    addColumn(QStringLiteral("主题"), 200);
    addColumn(QStringLiteral("客户"), 200);
    addColumn(QStringLiteral("状态"), 70, Qt::AlignHCenter);
    addColumn(QStringLiteral("可能性"), 80, Qt::AlignRight);
    addColumn(QStringLiteral("预计金额"), 70, Qt::AlignRight);
    addColumn(QStringLiteral("描述"), 300);

    // Each fixed view has its own negative key, and its lambda returns the key set of the projects
    // it shows.
    addFixedView(QStringLiteral("正在进行的项目"), -1, [] { return projectsInProcess(InProgress); });
    addFixedView(QStringLiteral("已经丢失的项目"), -2, [] { return projectsInProcess(Failed); });
    addFixedView(QStringLiteral("已经成功的项目"), -3, [] { return projectsInProcess(Succeeded); });
    // Lists the projects of the customer chosen in the keyword combo, matched on Project.Customer;
    // the empty last argument follows the "所有客户的项目" caption.
    addKeywordView(QStringLiteral("按照客户查看"), 0, QStringLiteral("Customer"), KeywordComboLoader(TKeywordTable::Customer),
                   QStringLiteral("所有客户的项目"), QString());
    addFixedView(QStringLiteral("所有项目"), -4, [] { return SqlCondition(QStringLiteral("SELECT ID FROM Project")); });
    addSearchView(QStringLiteral("特殊查找..."), FormName::ProjectSearch);

    // The panel is built once here; clearSummary and readSummary only change its texts later.
    setSummaryPanel(buildSummary());

    using R = Rule;
    // -1 opens the editor on a new project. The list after each handler names the windows that
    // command needs.
    acnNew = addCommand(QStringLiteral("acnNew"), QStringLiteral("新建"), R::Always, [this] { openProjectEditor(-1); },
                        {FormName::ProjectProperty});
    acnDelete = addCommand(QStringLiteral("acnDelete"), QStringLiteral("删除"), R::AtLeastOne, [this] { DeleteSelected(); });
    // R::One already asks for a single selection; the key check still skips a row that has no key.
    acnEdit = addCommand(QStringLiteral("acnEdit"), QStringLiteral("编辑"), R::One, [this] {
        if (singleSelectedId() >= 0)
            openProjectEditor(singleSelectedId());
    }, {FormName::ProjectProperty});
    acnPrint = addCommand(QStringLiteral("acnPrint"), QStringLiteral("打印"), R::One, [this] { PrintSelected(2); },
                          {FormName::Print});
    acnNewAction = addCommand(QStringLiteral("acnNewAction"), QStringLiteral("新建活动(&A)"), R::One,
                              [this] { NewActionForSelected(&IRecordPreset::PresetProject); }, {FormName::ActionProperty});
    // Opens a new contract (-1) and presets its project with the selected project's key.
    acnNewContract = addCommand(QStringLiteral("acnNewContract"), QStringLiteral("新建合同"), R::One, [this] {
        if (const int id = singleSelectedId(); id >= 0)
            OpenEditor(FormName::ContractProperty, -1,
                       [id](QWidget* editor) { SubListPage::preset(editor, &IRecordPreset::PresetProject, id); });
    }, {FormName::ContractProperty});
    // The process commands follow the selected project's state (UpdateCommandStates).
    acnStart = addCommand(QStringLiteral("acnStart"), QStringLiteral("启动"), R::One, [this] { setProcess(InProgress); });
    acnPause = addCommand(QStringLiteral("acnPause"), QStringLiteral("暂缓"), R::One, [this] { setProcess(Paused); });
    // 启动 and 继续 write the same state, InProgress. For a not-started project forProcess enables
    // both.
    acnContinue = addCommand(QStringLiteral("acnContinue"), QStringLiteral("继续"), R::One, [this] { setProcess(InProgress); });
    acnComplete = addCommand(QStringLiteral("acnComplete"), QStringLiteral("完成"), R::One, [this] { setProcess(Succeeded); });
    acnFailed = addCommand(QStringLiteral("acnFailed"), QStringLiteral("失败"), R::One, [this] { setProcess(Failed); });
    // Checkable: UpdateCommandStates sets its check mark from the selected project's Status.
    acnValid = addCommand(QStringLiteral("acnValid"), QStringLiteral("有效"), R::One, [this] { SetSelectedStatus(acnValid, -1); });
    acnValid->setCheckable(true);
    // 导入 and 属性 have no command here.
    acnImport = addCommand(QStringLiteral("acnImport"), QStringLiteral("导入(&I)"), R::Always, {});
    acnImport->setVisible(false);
    acnProperty = addCommand(QStringLiteral("acnProperty"), QStringLiteral("属性(&P)"), R::Always, {});
    acnProperty->setVisible(false);
    acnExport = addCommand(QStringLiteral("acnExport"), QStringLiteral("导出(&E)"), R::AtLeastOne, [this] { ExportSelected(2); },
                           {FormName::Export});

    // The toolbar shows four commands; the rest are reached only through the context menu.
    for (QAction* a : {acnNew, acnDelete, acnEdit, acnPrint})
        addToolButton(a);
    popupMenu->addActions({acnNew, acnDelete, acnEdit});
    popupMenu->addSeparator();
    popupMenu->addActions({acnNewAction, acnNewContract});
    popupMenu->addSeparator();
    popupMenu->addActions({acnStart, acnPause, acnContinue, acnComplete, acnFailed});
    popupMenu->addSeparator();
    popupMenu->addAction(acnValid);
    popupMenu->addSeparator();
    popupMenu->addAction(acnExport);
    popupMenu->addSeparator();
    popupMenu->addAction(acnPrint);
    // The commands that write data. acnEdit, acnPrint and acnExport are left out of this list.
    markWriting({acnNew, acnDelete, acnNewAction, acnNewContract, acnStart, acnPause, acnContinue, acnComplete, acnFailed, acnValid, acnImport});
    // A double-click runs 编辑, with the same one-row rule.
    setDoubleClickCommand(acnEdit);
    // Sets the enabled states before anything has been selected.
    refreshCommandStates();
}

// SummaryGroup fills labels in caption order, so indexes 0 to 2 are customer, contact person and
// process; the memo comes back through its last argument.
QWidget* TfrmProject::buildSummary()
{
    QList<QLabel*> labels;
    QWidget* group = SummaryGroup({{QStringLiteral("有影响的客户："), "lblImportantCustomer"},
                                   {QStringLiteral("有影响的人："), "lblImportantCorrMan"},
                                   {QStringLiteral("状态："), "lblProcess"}},
                                  labels, QStringLiteral("描述："), "mmoRemark", mmoRemark);
    lblImportantCustomer = labels.at(0);
    lblImportantCorrMan = labels.at(1);
    lblProcess = labels.at(2);
    return group;
}

// Empties the texts of the panel's four controls.
void TfrmProject::clearSummary()
{
    lblImportantCustomer->clear();
    lblImportantCorrMan->clear();
    lblProcess->clear();
    mmoRemark->clear();
}

bool TfrmProject::readSummary(int id)
{
    // With no database there is nothing to read, and true leaves the panel as it is.
    if (!dmeDatabase)
        return true;
    // Only a project whose process row exists shows its process and remark.
    QStringList values;
    // Every false return comes before the first setText, so a failed read never leaves the panel
    // half filled with this project.
    if (!dmeDatabase->LoadRecordValues(values,
                                       QStringLiteral("SELECT Project.Remark AS Remark, ProjectProcess.Name AS Process FROM "
                                                      "Project, ProjectProcess WHERE (Project.ID=:ID) AND "
                                                      "(ProjectProcess.ID=Project.Process)"),
                                       id))
        return false;
    // Each leaves the reason of a failure of its last read.
    QString customer;
    dmeDatabase->GetTopProjectCustomer(id, customer);
    if (!dmeDatabase->lastError().isEmpty())
        return false;
    QString corrMan;
    dmeDatabase->GetTopProjectCorrMan(id, corrMan);
    if (!dmeDatabase->lastError().isEmpty())
        return false;
    // Values are found by the statement's AS names, Process and Remark.
    lblProcess->setText(RecordValues::value(values, QStringLiteral("Process")).trimmed());
    mmoRemark->setPlainText(RecordValues::value(values, QStringLiteral("Remark")).trimmed());
    lblImportantCustomer->setText(customer);
    lblImportantCorrMan->setText(corrMan);
    return true;
}

// The base class sets the shared commands first; the five process commands are then set from the
// one record that StateStatement reads.
void TfrmProject::UpdateCommandStates(int selectedCount)
{
    RecordListWindow::UpdateCommandStates(selectedCount);
    QStringList values;
    // When known is false, acnValid stays unchecked and forProcess is never consulted, so all five
    // process commands stay off.
    const bool known = ReadSelectedRecord(StateStatement(), &values, {acnValid});
    acnValid->setChecked(known && StatusIsValid(values));
    // No row, or a process that is no whole number, allows no step; an empty one reads as 0.
    qint64 process = -1;
    const QString processText = RecordValues::value(values, QStringLiteral("Process")).trimmed();
    if (!values.isEmpty() && !DbConversions::parseWholeNumber(processText, &process))
        process = processText.isEmpty() ? 0 : -1;
    const ProjectProcessCommands on = known ? ProjectProcessCommands::forProcess(int(process)) : ProjectProcessCommands{};
    // Data that may only be viewed keep every process command off (markWriting).
    const bool writable = !ViewOnlyData::Active();
    acnStart->setEnabled(writable && on.start);
    acnPause->setEnabled(writable && on.pause);
    acnContinue->setEnabled(writable && on.resume);
    acnComplete->setEnabled(writable && on.complete);
    acnFailed->setEnabled(writable && on.fail);
}

// The caller binds :ID to the selected record's key.
QString TfrmProject::StateStatement()
{
    return QStringLiteral("SELECT Status, Process FROM Project WHERE ID=:ID");
}

void TfrmProject::openProjectEditor(int id)
{
    // id -1 opens a new project; any other id opens that record.
    OpenEditor(FormName::ProjectProperty, id, {}, true);
}

void TfrmProject::setProcess(int process)
{
    // Only the first selected row is changed. Every command that calls this requires exactly one
    // selection.
    TListView* list = listView();
    const QList<int> rows = list->selectedRows();
    if (rows.isEmpty() || !dmeDatabase)
        return;
    const int row = rows.first();
    // Built as "UPDATE Project SET Process=<n> WHERE ID=<key>", with both numbers placed through
    // addInteger.
    SqlCondition update(QStringLiteral("UPDATE Project SET Process="));
    update.append(update.addInteger(process) + QStringLiteral(" WHERE ID="));
    update.append(update.addInteger(list->itemId(row)));
    // After a failure the states are read again from the unchanged record, so the commands keep
    // matching what is stored.
    if (!dmeDatabase->ExecuteSql(update)) {
        ShowInfoMessage(QStringLiteral("修改项目“%1”的状态时发生错误，请重试......").arg(list->itemText(row, 0))
                        + QStringLiteral("\r\n\r\n") + dmeDatabase->lastError());
        refreshCommandStates();
        return;
    }
    // The cell gets the process name the database gives for the number just written.
    list->setItemText(row, ProcessColumn, dmeDatabase->GetProjectProcessName(process));
    // Selected again, the row reads its summary and its commands for the new state.
    LastSummaryTime = Clock::now().addSecs(-2);
    // Deselect before select, in that order, so that the selection really changes even though the
    // row was already selected.
    list->setItemSelected(row, false);
    list->setItemSelected(row, true);
}
