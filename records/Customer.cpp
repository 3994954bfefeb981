/*
 * Builds the customer list window, which reads a joined customer statement on demand and shows
 * eleven columns. The window offers fixed, keyword and search views, each supplying a statement
 * that selects customer IDs. A summary panel, built once by buildSummary, is filled by readSummary
 * for one customer ID and emptied by clearSummary. The toolbar and popup commands act on the
 * selected rows. UpdateCommandStates adds to the base enabling by reading the Status of the
 * selected record to set the check of acnValid.
 */
#include "Customer.h"

#include "Clock.h"
#include "Common.h"
#include "DbConversions.h"
#include "DesktopOpener.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "RecordValues.h"
#include "SubListPage.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Column indexes count the added columns from 名称 as 0: 网址 is 7 and 状态 is 3. They must change
// whenever addColumn order changes.
constexpr int WebUrlColumn = 7;
constexpr int StatusColumn = 3;
} // namespace

// The statement's first column "ID AS ID" is the key. The eleven data types line up with the
// eleven columns after it: nine strings from Name to Address, then CreatedTime and UpdatedTime as
// date-times.
TfrmCustomer::TfrmCustomer(QWidget* parent)
    : RecordListWindow(
          Setup{QStringLiteral("frmCustomer"), QStringLiteral("客户列表"), QStringLiteral("Customer"),
                QStringLiteral("lvwCustomer"), QStringLiteral("pmuCustomer"), QStringLiteral("客户对象"),
                QStringLiteral("客户"),
                SqlCondition(QStringLiteral(
                    "SELECT Customer.ID AS ID, Customer.Name, Trade.Name, CustomerType.Name, Status, Area.Name, "
                    "Telephone, Fax, WebURL, Address, CreatedTime, UpdatedTime FROM Customer, Trade, CustomerType, Area "
                    "WHERE (Trade.ID=Customer.Trade) AND (CustomerType.ID=Customer.Type) AND (Area.ID=Customer.Area)")),
                {dtString, dtString, dtString, dtString, dtString, dtString, dtString, dtString, dtString, dtDateTime,
                 dtDateTime}},
          parent)
{
    // 所有客户 may hold a hundred thousand customers: rows are read as they are shown, and a sort
    // is the database's.
    listView()->setReadOnDemand(true);
    // The order of these columns must match the statement's select list and the type list above,
    // because WebUrlColumn and StatusColumn index into it.
    addColumn(QStringLiteral("名称"), 169);
    addColumn(QStringLiteral("行业"), 68);
    addColumn(QStringLiteral("类型"), 51, Qt::AlignHCenter);
    addColumn(QStringLiteral("状态"), 42, Qt::AlignHCenter);
    addColumn(QStringLiteral("区域"), 51, Qt::AlignHCenter);
    addColumn(QStringLiteral("电话"), 102);
    addColumn(QStringLiteral("传真"), 68);
    addColumn(QStringLiteral("网址"), 127);
    addColumn(QStringLiteral("地址"), 169);
    addColumn(QStringLiteral("创建时间"), 100);
    addColumn(QStringLiteral("最后修改时间"), 100);

    // The recent view keeps what was created or changed after the calendar day five days ago.
    addFixedView(QStringLiteral("最近客户"), -1, [] {
        SqlCondition filter(QStringLiteral("SELECT ID FROM Customer WHERE "));
        // Worked example: if today is the 10th, fiveDaysAgo is the 5th and each range starts on
        // the 6th. That covers the 6th through the 10th, five calendar days including today. No
        // end date is given.
        const QDate fiveDaysAgo = Clock::today().addDays(-5);
        // The two ranges are joined with OR, so a customer created long ago but updated recently
        // still shows. Each range is appended after the "WHERE " of the head.
        filter.append(SqlCondition::joined({DayRangeCondition(QStringLiteral("Customer.CreatedTime"), fiveDaysAgo.addDays(1), {}),
                                            DayRangeCondition(QStringLiteral("Customer.UpdatedTime"), fiveDaysAgo.addDays(1), {})},
                                           QStringLiteral(" OR ")));
        return filter;
    });
    // The third argument names the Customer key column (Area, Type, Trade) that the list statement
    // joins to the matching keyword table. The loader fills the view's combo from that same table.
    addKeywordView(QStringLiteral("按照区域查看"), 0, QStringLiteral("Area"), KeywordComboLoader(TKeywordTable::Area));
    addKeywordView(QStringLiteral("按照类型查看"), 1, QStringLiteral("Type"), KeywordComboLoader(TKeywordTable::CustomerType));
    addKeywordView(QStringLiteral("按照行业查看"), 2, QStringLiteral("Trade"), KeywordComboLoader(TKeywordTable::Trade));
    // This view selects every ID with no condition. That is why reading on demand matters for it.
    addFixedView(QStringLiteral("所有客户"), -2, [] { return SqlCondition(QStringLiteral("SELECT ID FROM Customer")); });
    addSearchView(QStringLiteral("特殊查找..."), FormName::CustomerSearch);

    // The summary panel must exist before any selection, since clearSummary and readSummary use
    // the labels it creates.
    setSummaryPanel(buildSummary());

    using R = Rule;
    // An id of -1 opens the editor on a new customer. The trailing FormName list names the windows
    // the command depends on.
    acnNew = addCommand(QStringLiteral("acnNew"), QStringLiteral("新建"), R::Always, [this] { openCustomerEditor(-1); },
                        {FormName::CustomerProperty});
    acnDelete = addCommand(QStringLiteral("acnDelete"), QStringLiteral("删除"), R::AtLeastOne, [this] { DeleteSelected(); });
    // The id is checked again when the command runs, because a double-click also triggers it
    // through setDoubleClickCommand. No editor opens unless exactly one key is found.
    acnEdit = addCommand(QStringLiteral("acnEdit"), QStringLiteral("编辑"), R::One, [this] {
        if (singleSelectedId() >= 0)
            openCustomerEditor(singleSelectedId());
    }, {FormName::CustomerProperty});
    acnPrint = addCommand(QStringLiteral("acnPrint"), QStringLiteral("打印"), R::AtLeastOne, [this] { PrintSelected(0); },
                          {FormName::Print});
    // The member pointer tells the new action editor which preset to apply with the selected
    // customer.
    acnNewAction = addCommand(QStringLiteral("acnNewAction"), QStringLiteral("新建活动(&A)"), R::One,
                              [this] { NewActionForSelected(&IRecordPreset::PresetCustomer); }, {FormName::ActionProperty});
    acnNewRelation = addCommand(QStringLiteral("acnNewRelation"), QStringLiteral("新建关系(&R)"), R::AtLeastOne,
                                [this] { NewRelationForSelected(0); }, {FormName::RelationDef});
    // This returns a setup callback that captures the customer id by value. The three commands
    // below share it to preset the new editor with that customer.
    auto presetCustomer = [](int id) {
        return [id](QWidget* editor) { SubListPage::preset(editor, &IRecordPreset::PresetCustomer, id); };
    };
    acnNewCorrMan = addCommand(QStringLiteral("acnNewCorrMan"), QStringLiteral("新建联系人"), R::One, [this, presetCustomer] {
        // The id is read when the command runs, not when it is created, so it follows the current
        // selection.
        if (const int id = singleSelectedId(); id >= 0)
            OpenEditor(FormName::RelatedManProperty, -1, presetCustomer(id));
    }, {FormName::RelatedManProperty});
    acnNewProject = addCommand(QStringLiteral("acnNewProject"), QStringLiteral("新建项目"), R::One, [this, presetCustomer] {
        if (const int id = singleSelectedId(); id >= 0)
            OpenEditor(FormName::ProjectProperty, -1, presetCustomer(id));
    }, {FormName::ProjectProperty});
    acnNewContract = addCommand(QStringLiteral("acnNewContract"), QStringLiteral("新建合同"), R::One, [this, presetCustomer] {
        if (const int id = singleSelectedId(); id >= 0)
            OpenEditor(FormName::ContractProperty, -1, presetCustomer(id));
    }, {FormName::ContractProperty});
    // An empty selection does nothing. Otherwise the selected keys are passed as text, and channel
    // 2 is chosen only on the interfaces the opened window implements. A window lacking either
    // interface is left as it is for that step.
    acnSendFax = addCommand(QStringLiteral("acnSendFax"), QStringLiteral("发送传真"), R::Unmanaged, [this] {
        const QStringList ids = selectedIdTexts();
        if (ids.isEmpty())
            return;
        RunDialogOnce(FormName::CommunicationTools, [&ids](QWidget* w) {
            if (auto* receiver = windowAs<IIdReceiver>(w))
                receiver->SetCustomerIds(ids);
            if (auto* compose = windowAs<IChannelWindow>(w))
                compose->SetChannel(2);
        });
    }, {FormName::CommunicationTools});
    // Executing writes the new status through SetSelectedStatus. The check mark itself is set in
    // UpdateCommandStates from the stored Status.
    acnValid = addCommand(QStringLiteral("acnValid"), QStringLiteral("有效(&V)"), R::One, [this] { acnValidExecute(); });
    acnValid->setCheckable(true);
    acnImport = addCommand(QStringLiteral("acnImport"), QStringLiteral("导入(&I)"), R::Always, [] { ImportRecords(0); },
                           {FormName::Import});
    acnExport = addCommand(QStringLiteral("acnExport"), QStringLiteral("导出(&E)"), R::AtLeastOne, [this] { ExportSelected(0); },
                           {FormName::Export});
    acnOpenHomePage = addCommand(QStringLiteral("acnOpenHomePage"), QStringLiteral("打开主页(&H)"), R::One,
                                 [this] { acnOpenHomePageExecute(); });

    // Only these four commands go on the toolbar; every other command is reachable only from the
    // popup menu.
    for (QAction* a : {acnNew, acnDelete, acnEdit, acnPrint})
        addToolButton(a);
    popupMenu->addActions({acnNew, acnDelete, acnEdit});
    popupMenu->addSeparator();
    popupMenu->addActions({acnNewAction, acnNewRelation, acnNewProject, acnNewContract, acnNewCorrMan});
    popupMenu->addSeparator();
    popupMenu->addAction(acnSendFax);
    popupMenu->addSeparator();
    popupMenu->addAction(acnValid);
    popupMenu->addSeparator();
    popupMenu->addActions({acnImport, acnExport});
    popupMenu->addSeparator();
    popupMenu->addAction(acnOpenHomePage);
    popupMenu->addSeparator();
    popupMenu->addAction(acnPrint);
    // This list holds the commands that create, delete, change or import records. Edit, print,
    // fax, export and open home page are left out.
    markWriting({acnNew, acnDelete, acnNewAction, acnNewRelation, acnNewCorrMan, acnNewProject, acnNewContract, acnValid, acnImport});
    setDoubleClickCommand(acnEdit);
    // This runs after every command is created, so the first states reflect the empty selection.
    refreshCommandStates();
}

QWidget* TfrmCustomer::buildSummary()
{
    // The panel's width is kept between 220 and 280 pixels whatever the splitter or window size.
    auto* group = new QGroupBox(QStringLiteral("摘要"));
    group->setObjectName(QStringLiteral("gbxSummary"));
    group->setMinimumWidth(220);
    group->setMaximumWidth(280);
    auto makeLabel = [group](const char* name) { return SummaryLabel(group, name); };
    lblCreatedTime = makeLabel("lblCreatedTime");
    lblLastCommunicateTime = makeLabel("lblLastCommunicateTime");
    lblLastCommunicateType = makeLabel("lblLastCommunicateType");
    mmoNote = new QPlainTextEdit(group);
    mmoNote->setObjectName(QStringLiteral("mmoNote"));
    mmoNote->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("创建时间："), lblCreatedTime);
    form->addRow(QStringLiteral("最后联系时间："), lblLastCommunicateTime);
    form->addRow(QStringLiteral("联系方式："), lblLastCommunicateType);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("描述："), group));
    // A stretch factor of 1 lets the remark memo take all the height left below the form rows.
    layout->addWidget(mmoNote, 1);
    return group;
}

void TfrmCustomer::clearSummary()
{
    lblCreatedTime->clear();
    lblLastCommunicateTime->clear();
    lblLastCommunicateType->clear();
    mmoNote->clear();
}

bool TfrmCustomer::readSummary(int id)
{
    // Without a database the method reports success and leaves the panel as it was.
    if (!dmeDatabase)
        return true;
    QStringList values;
    // The id is bound to :ID. On failure the method returns false before touching any label, so
    // the panel keeps the previous customer's values.
    if (!dmeDatabase->LoadRecordValues(values, QStringLiteral("SELECT CreatedTime, Remark FROM Customer WHERE ID=:ID"), id))
        return false;
    QString method;
    QString subject;
    QDateTime date;
    // method, date and subject are out-parameters, filled only when a last action exists.
    const bool found = dmeDatabase->GetLastCustomerAction(method, date, subject, id);
    // Not found says nothing of the database; a failure leaves its reason.
    if (!found && !dmeDatabase->lastError().isEmpty())
        return false;
    // Values are looked up by column name, so the select list above must keep the names
    // CreatedTime and Remark.
    lblCreatedTime->setText(RecordValues::value(values, QStringLiteral("CreatedTime")).trimmed());
    mmoNote->setPlainText(RecordValues::value(values, QStringLiteral("Remark")).trimmed());
    // A found action with the zero date-time is shown like no action at all. Both labels are
    // cleared and the tooltip says there is no communication yet.
    if (found && date != DbConversions::zeroDateTime()) {
        lblLastCommunicateTime->setText(date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        lblLastCommunicateType->setText(method);
        lblLastCommunicateType->setToolTip(QStringLiteral("通信主题：") + subject);
    } else {
        lblLastCommunicateTime->clear();
        lblLastCommunicateType->clear();
        lblLastCommunicateType->setToolTip(QStringLiteral("还没有与当前客户的通信记录"));
    }
    return true;
}

void TfrmCustomer::UpdateCommandStates(int selectedCount)
{
    // The base enabling runs first; this override only adds the check state of acnValid.
    RecordListWindow::UpdateCommandStates(selectedCount);
    QStringList values;
    // The check is set only when the read succeeds and StatusIsValid accepts the values. A failed
    // read leaves the action unchecked.
    acnValid->setChecked(ReadSelectedRecord(StateStatement(), &values, {acnValid}) && StatusIsValid(values));
}

QString TfrmCustomer::StateStatement()
{
    // Only Status is read, with :ID bound to the selected record's key. The method is public and
    // static, so code outside this window can use the same statement.
    return QStringLiteral("SELECT Status FROM Customer WHERE ID=:ID");
}

void TfrmCustomer::openCustomerEditor(int id)
{
    OpenEditor(FormName::CustomerProperty, id, {}, true);
}

void TfrmCustomer::acnValidExecute()
{
    // Passes the action and the 状态 column index (3), so the change lands in that column of the
    // selected row.
    SetSelectedStatus(acnValid, StatusColumn);
}

void TfrmCustomer::acnOpenHomePageExecute()
{
    TListView* list = listView();
    // Each selected row is opened in turn. The address comes from the list's text, not the
    // database, and a row whose address normalizes to empty is skipped.
    for (int row : list->selectedRows()) {
        const QString address = NormalizeWebAddress(list->itemText(row, WebUrlColumn));
        if (!address.isEmpty())
            DesktopOpener::open(address);
    }
}
