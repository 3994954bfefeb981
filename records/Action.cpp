#include "Action.h"

#include "ActionCommands.h"
#include "ActionSearch.h"
#include "ActionSetTimeRange.h"
#include "ActionStateImages.h"
#include "ChildActivation.h"
#include "Clock.h"
#include "Common.h"
#include "DbConversions.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "RecordValues.h"
#include "SharedDialogs.h"
#include "ViewOnlyData.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Read from the actions outwards, so each row finds its contact person, customer and importance by
// key; an action whose contact person or customer is gone still shows, with those columns empty.
const QString BaseStatement = QStringLiteral(
    "SELECT Action_1.ID AS ID, Action_1.Subject, Action_1.DoDate, CorrMan.Name AS CorrMan, Customer.Name AS Customer, "
    "ActionImportance.Name, Action_1.Content , Action_1.Finished AS Finished_10, Action_1.DoDate AS DoDate_10, "
    "Action_1.DoTime AS DoTime_10, Action_1.WarningSpace AS WarningSpace_10 FROM ((Action_1 LEFT JOIN ActionImportance "
    "ON Action_1.Importance=ActionImportance.ID) LEFT JOIN CorrMan ON CorrMan.ID = Action_1.CorrMan) LEFT JOIN Customer "
    "ON Customer.ID = Action_1.Customer WHERE (RedoMode=0)");

// The columns that show a joined record's name: 联系人, 客户 and 优先级.
const ListJoinedColumns JoinedNameColumns{
    {2, QStringLiteral("Action_1.CorrMan"), QStringLiteral("CorrMan"), QStringLiteral("Name")},
    {3, QStringLiteral("Action_1.Customer"), QStringLiteral("Customer"), QStringLiteral("Name")},
    {4, QStringLiteral("Action_1.Importance"), QStringLiteral("ActionImportance"), QStringLiteral("Name")},
};

// The summary of the selected action: its method, then its contact person with rank and customer.
const QString SummaryMethodStatement = QStringLiteral(
    "SELECT Action_1.Content AS Content, ActionMethod.Name AS Name FROM Action_1, ActionMethod WHERE (Action_1.ID=:ID) "
    "AND (Action_1.Method=ActionMethod.ID)");
const QString SummaryContactStatement = QStringLiteral(
    "SELECT CorrMan.Name AS Name, Rank.Name AS Rank, CorrMan.Telephone AS Telephone, Customer.Name AS Customer "
    "FROM CorrMan, Rank, Customer WHERE (CorrMan.Customer=Customer.ID) AND (CorrMan.Rank=Rank.ID) AND "
    "(CorrMan.ID IN (SELECT CorrMan FROM Action_1 WHERE ID=:ID))");

QString monthDay(const QDate& d)
{
    return d.toString(QStringLiteral("MM月dd日"));
}

QDate sundayOf(const QDate& d)
{
    return d.addDays(-(d.dayOfWeek() % 7));
}

// "SELECT ID FROM Action_1 WHERE (DoDate >= from) AND (DoDate < the day after to)": the day of
// DoDate from `from` to `to`, both whole days.
SqlCondition dayRangeFilter(const QDate& from, const QDate& to)
{
    SqlCondition f(QStringLiteral("SELECT ID FROM Action_1 WHERE "));
    f.append(DayRangeCondition(QStringLiteral("DoDate"), from, to));
    return f;
}

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TfrmAction::TfrmAction(QWidget* parent) : QWidget(parent), m_summaryTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAction"));
    setWindowTitle(QStringLiteral("活动列表"));

    tbrAction = new QToolBar(this);
    tbrAction->setObjectName(QStringLiteral("tbrAction"));
    tbrAction->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto makeAction = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    acnNew = makeAction("acnNew", QStringLiteral("新建"));
    acnDelete = makeAction("acnDelete", QStringLiteral("删除"));
    acnEdit = makeAction("acnEdit", QStringLiteral("编辑"));
    acnPrint = makeAction("acnPrint", QStringLiteral("打印"));
    acnFinish = makeAction("acnFinish", QStringLiteral("完成"));
    acnFinish->setCheckable(true);
    acnExport = makeAction("acnExport", QStringLiteral("导出(&E)"));
    tbrAction->addAction(acnNew);
    tbrAction->addAction(acnDelete);
    tbrAction->addAction(acnEdit);
    tbrAction->addAction(acnPrint);
    tbrAction->addSeparator();
    lblSelection = new QLabel(QStringLiteral("选择条件 "), tbrAction);
    lblSelection->setObjectName(QStringLiteral("lblSelection"));
    cbxSelection = new QComboBox(tbrAction);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    cbxSelection->setMinimumWidth(220);
    cbxSelection->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblSelectionAction = tbrAction->addWidget(lblSelection);
    cbxSelectionAction = tbrAction->addWidget(cbxSelection);

    lvwAction = new TListView(this);
    lvwAction->setObjectName(QStringLiteral("lvwAction"));
    lvwAction->addColumn(QStringLiteral("主题"), 200);
    lvwAction->addColumn(QStringLiteral("日期"), 100, Qt::AlignHCenter);
    lvwAction->addColumn(QStringLiteral("联系人"), 80);
    lvwAction->addColumn(QStringLiteral("客户"), 200);
    lvwAction->addColumn(QStringLiteral("优先级"), 60, Qt::AlignHCenter);
    lvwAction->addColumn(QStringLiteral("描述"), 250);
    lvwAction->setStateImages(ActionStateImages());
    lvwAction->setIconSize(QSize(5, 16));
    lvwAction->setContextMenuPolicy(Qt::CustomContextMenu);
    // 所有活动 holds every action of years: rows are read as they are shown.
    lvwAction->setReadOnDemand(true);

    gbxSummary = new QGroupBox(QStringLiteral("摘要"), this);
    gbxSummary->setObjectName(QStringLiteral("gbxSummary"));
    lblCorrMan = valueLabel("lblCorrMan", gbxSummary);
    lblRank = valueLabel("lblRank", gbxSummary);
    lblMethod = valueLabel("lblMethod", gbxSummary);
    lblTelephone = valueLabel("lblTelephone", gbxSummary);
    lblCustomer = valueLabel("lblCustomer", gbxSummary);
    mmoRemark = new QPlainTextEdit(gbxSummary);
    mmoRemark->setObjectName(QStringLiteral("mmoRemark"));
    mmoRemark->setReadOnly(true);
    auto* facts = new QGridLayout;
    const QList<QPair<QString, QLabel*>> rows{{QStringLiteral("联系人："), lblCorrMan}, {QStringLiteral("职务："), lblRank},
                                              {QStringLiteral("方式："), lblMethod},    {QStringLiteral("电话："), lblTelephone},
                                              {QStringLiteral("客户："), lblCustomer}};
    for (int i = 0; i < rows.size(); ++i) {
        facts->addWidget(new QLabel(rows.at(i).first, gbxSummary), i, 0, Qt::AlignRight);
        facts->addWidget(rows.at(i).second, i, 1);
    }
    facts->setColumnStretch(1, 1);
    auto* summaryLayout = new QHBoxLayout(gbxSummary);
    summaryLayout->addLayout(facts, 1);
    summaryLayout->addWidget(new QLabel(QStringLiteral("描述："), gbxSummary), 0, Qt::AlignTop);
    summaryLayout->addWidget(mmoRemark, 2);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(lvwAction);
    splitter->addWidget(gbxSummary);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setShape(QTabBar::RoundedSouth);
    for (const char* tab : {"今天活动", "过期活动", "按照时间查看", "按照方式查看", "按照类型查看", "所有活动", "特殊查找..."})
        TabControl1->addTab(QString::fromUtf8(tab));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbrAction);
    layout->addWidget(splitter, 1);
    layout->addWidget(TabControl1);

    pmuAction = new QMenu(this);
    pmuAction->setObjectName(QStringLiteral("pmuAction"));
    pmuAction->addAction(acnNew);
    pmuAction->addAction(acnDelete);
    pmuAction->addAction(acnEdit);
    pmuAction->addSeparator();
    pmuAction->addAction(acnFinish);
    pmuAction->addSeparator();
    pmuAction->addAction(acnExport);
    pmuAction->addSeparator();
    pmuAction->addAction(acnPrint);

    m_summaryTimer->setSingleShot(true);
    connect(m_summaryTimer, &QTimer::timeout, this, &TfrmAction::fillSummary);
    m_choicesTimer = new QTimer(this);
    m_choicesTimer->setSingleShot(true);
    connect(m_choicesTimer, &QTimer::timeout, this, [this] {
        if (m_choicesUnread)
            SelectView(ViewKind);
    });
    connect(acnNew, &QAction::triggered, this, &TfrmAction::acnNewExecute);
    connect(acnEdit, &QAction::triggered, this, &TfrmAction::acnEditExecute);
    connect(acnDelete, &QAction::triggered, this, &TfrmAction::acnDeleteExecute);
    connect(acnFinish, &QAction::triggered, this, &TfrmAction::acnFinishExecute);
    connect(acnPrint, &QAction::triggered, this, &TfrmAction::acnPrintExecute);
    connect(acnExport, &QAction::triggered, this, &TfrmAction::acnExportExecute);
    connect(lvwAction, &TListView::itemSelectionChanged, this, &TfrmAction::lvwActionSelectItem);
    connect(lvwAction, &TListView::itemDoubleClicked, this, &TfrmAction::acnEditExecute);
    connect(lvwAction, &TListView::keysRead, this, &TfrmAction::showStatus);
    connect(lvwAction, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                // The menu shows the row as it is read by now (a page read since the selection).
                UpdateCommandStates();
                pmuAction->popup(lvwAction->viewport()->mapToGlobal(pos));
            });
    // Once the menu is closed, after the command chosen has taken the check mark it showed, the
    // mark follows the row again.
    connect(pmuAction, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, &TfrmAction::UpdateCommandStates); });
    connect(TabControl1, &QTabBar::currentChanged, this, &TfrmAction::TabControl1Change);
    connect(cbxSelection, &QComboBox::activated, this, &TfrmAction::cbxSelectionActivated);

    lblSelectionAction->setVisible(false);
    cbxSelectionAction->setVisible(false);
    UpdateCommandStates();
    // An activation reloads the view when anything was written since it was read, so changes made
    // in other windows show up when the user comes back.
    new ChildActivation(this, [this] { activated(); });
}

// ---- views ----

void TfrmAction::SetViewTab(int index)
{
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(index);
}

void TfrmAction::TabControl1Change()
{
    static const int kinds[] = {ViewToday, ViewOverdue, ViewPeriod, ViewMethod, ViewPersonal, ViewAll};
    const int tab = TabControl1->currentIndex();
    if (tab >= 0 && tab < 6) {
        SelectView(kinds[tab]);
    } else if (tab == 6) {
        // Cancel keeps the list as it was.
        QDialog* search = ActionCommands::SharedDialog(FormName::ActionSearch);
        if (search && search->exec() == QDialog::Accepted)
            SelectView(ViewSearch);
    }
    show();
}

void TfrmAction::SelectView(int kind)
{
    ViewKind = kind;
    m_choicesUnread = false;
    const bool selection = kind >= 0;
    lblSelectionAction->setVisible(selection);
    cbxSelectionAction->setVisible(selection);
    if (selection)
        cbxSelection->clear();
    if (kind == ViewPeriod) {
        const QDate today = Clock::today();
        const QDate sunday = sundayOf(today);
        const QDate first(today.year(), today.month(), 1);
        cbxSelection->addItem(QStringLiteral("今天（") + monthDay(today) + QStringLiteral("）"));
        cbxSelection->addItem(QStringLiteral("明天（") + monthDay(today.addDays(1)) + QStringLiteral("）"));
        cbxSelection->addItem(QStringLiteral("本周（") + monthDay(sunday) + QStringLiteral(" -  ") + monthDay(sunday.addDays(6))
                              + QStringLiteral("）"));
        cbxSelection->addItem(QStringLiteral("本月（") + monthDay(first) + QStringLiteral(" -  ")
                              + monthDay(first.addMonths(1).addDays(-1)) + QStringLiteral("）"));
        cbxSelection->addItem(QStringLiteral("-- 自定义时间段 --"));
        cbxSelection->addItem(QStringLiteral("所有活动"));
    } else if (kind == ViewMethod) {
        // The methods wait for another program's lock as briefly as the list's keys. Without them
        // the view's rows are not known: the list shows none, rather than every action under a
        // choice nobody made, and the view is chosen again a moment later.
        if (dmeDatabase
            && !ReadListChoicesBriefly(lvwAction, [this] { return LoadKeywordCombo(cbxSelection, TKeywordTable::ActionMethod); })) {
            cbxSelection->clear();
            m_choicesUnread = true;
            m_summaryTimer->stop();
            m_summaryUnread = false;
            lvwAction->clear();
            clearSummary();
            m_readStatement.clear();
            UpdateCommandStates();
            showStatus();
            m_choicesTimer->start(TListView::UnreadRetryMs);
            return;
        }
        cbxSelection->addItem(QStringLiteral("所有"), NoneId);
    } else if (kind == ViewPersonal) {
        cbxSelection->addItems({QStringLiteral("个人"), QStringLiteral("公司"), QStringLiteral("所有")});
    }
    if (selection)
        cbxSelection->setCurrentIndex(0);
    m_lastSelection = 0;
    RefreshActionList();
}

void TfrmAction::cbxSelectionActivated(int index)
{
    // The custom period asks for its range when it is chosen; Cancel goes back to the period
    // shown before and leaves the list as it was.
    if (ViewKind == ViewPeriod && index == PeriodCustom && !askCustomRange()) {
        cbxSelection->setCurrentIndex(m_lastSelection);
        return;
    }
    m_lastSelection = index;
    RefreshActionList();
}

bool TfrmAction::askCustomRange()
{
    auto* dialog = qobject_cast<TfrmActionSetTimeRange*>(ActionCommands::SharedDialog(FormName::ActionSetTimeRange));
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return false;
    m_rangeBegin = dialog->RangeBegin().date();
    m_rangeEnd = dialog->RangeEnd().date();
    return m_rangeBegin.isValid() && m_rangeEnd.isValid();
}

bool TfrmAction::viewFilter(SqlCondition* filter) const
{
    const QDate today = Clock::today();
    switch (ViewKind) {
    case ViewToday:
        *filter = dayRangeFilter(today, today);
        return true;
    case ViewOverdue: {
        // Before today's date: the stored text orders like the moments it stands for.
        SqlCondition f(QStringLiteral("SELECT ID FROM Action_1 WHERE "));
        f.append(QStringLiteral("(DoDate < ") + f.addDate(today) + QStringLiteral(") AND (Finished = 0)"));
        *filter = f;
        return true;
    }
    case ViewAll:
        *filter = QStringLiteral("SELECT ID FROM Action_1");
        return true;
    case ViewSearch: {
        auto* search = qobject_cast<TfrmActionSearch*>(SharedDialogs::Get(FormName::ActionSearch));
        *filter = search ? search->searchSql() : SqlCondition(QStringLiteral("SELECT ID FROM Action_1"));
        return true;
    }
    case ViewMethod: {
        const int key = cbxSelection->currentIndex() >= 0 ? cbxSelection->currentData().toInt() : NoneId;
        if (key == NoneId) {
            *filter = QStringLiteral("SELECT ID FROM Action_1");
            return true;
        }
        SqlCondition f(QStringLiteral("SELECT ID FROM Action_1 WHERE "));
        f.append(QStringLiteral("Method=") + f.addInteger(key));
        *filter = f;
        return true;
    }
    case ViewPersonal:
        switch (cbxSelection->currentIndex()) {
        case 0:
            *filter = QStringLiteral("SELECT ID FROM Action_1 WHERE CorrMan IN (SELECT ID FROM CorrMan WHERE Personal <> 0)");
            break;
        case 1:
            *filter = QStringLiteral("SELECT ID FROM Action_1 WHERE CorrMan IN (SELECT ID FROM CorrMan WHERE Personal = 0)");
            break;
        default:
            *filter = QStringLiteral("SELECT ID FROM Action_1");
            break;
        }
        return true;
    case ViewPeriod:
        switch (cbxSelection->currentIndex()) {
        case PeriodToday:
            *filter = dayRangeFilter(today, today);
            return true;
        case PeriodTomorrow:
            *filter = dayRangeFilter(today.addDays(1), today.addDays(1));
            return true;
        case PeriodThisWeek:
            *filter = dayRangeFilter(sundayOf(today), sundayOf(today).addDays(6));
            return true;
        case PeriodThisMonth: {
            const QDate first(today.year(), today.month(), 1);
            *filter = dayRangeFilter(first, first.addMonths(1).addDays(-1));
            return true;
        }
        case PeriodCustom:
            if (!m_rangeBegin.isValid() || !m_rangeEnd.isValid())
                return false;
            *filter = dayRangeFilter(m_rangeBegin, m_rangeEnd);
            return true;
        default:
            *filter = dayRangeFilter(DbConversions::zeroDateTime().date(), today.addDays(730000));
            return true;
        }
    default:
        *filter = QString();
        return true;
    }
}

bool TfrmAction::ViewStatement(SqlCondition* statement) const
{
    SqlCondition filter;
    if (!viewFilter(&filter))
        return false;
    *statement = GraftListFilter(filter, BaseStatement);
    return true;
}

ListJoinedColumns TfrmAction::JoinedColumns()
{
    return JoinedNameColumns;
}

QStringList TfrmAction::SummaryStatements()
{
    return {SummaryMethodStatement, SummaryContactStatement};
}

bool TfrmAction::RefreshActionList(bool keepPlace)
{
    // A view whose choices could not be read reads them first.
    if (m_choicesUnread) {
        SelectView(ViewKind);
        return true;
    }
    SqlCondition statement;
    if (!ViewStatement(&statement))
        return false;
    const TListView::Place place = keepPlace ? lvwAction->place() : TListView::Place();
    m_summaryTimer->stop();
    m_summaryUnread = false;
    lvwAction->clear();
    clearSummary();
    // Taken before the read: a write during it makes the next activation read again.
    m_readStamp = ListDataStamp();
    m_readStatement = statement.literalText();
    FillListViewFromSql(statement, lvwAction, {dtString, dtDate, dtString, dtString, dtString, dtString}, true, JoinedNameColumns);
    UpdateCommandStates();
    m_sinceSummary.start();
    showStatus();
    ResortListView(lvwAction);
    if (keepPlace)
        lvwAction->restorePlace(place);
    return true;
}

bool TfrmAction::ListIsCurrent() const
{
    SqlCondition statement;
    return dmeDatabase && ViewStatement(&statement) && statement.literalText() == m_readStatement
           && ListDataStamp().sameAs(m_readStamp);
}

void TfrmAction::RefreshData()
{
    RefreshActionList();
}

void TfrmAction::activated()
{
    if (ViewKind != ViewNone) {
        // Nothing written since the list was read: it stays as it is, sorted as it was; only the
        // rows shown are read again, for their state pictures, which follow the time of day. The
        // status bar tells of the list again either way.
        if (ListIsCurrent()) {
            lvwAction->forgetReadRows();
            if (m_summaryUnread)
                fillSummary();
            showStatus();
            return;
        }
        RefreshActionList();
        return;
    }
    // Before any view was chosen the window lists every action, but the main window chooses the
    // view right after the first activation: the whole table is read only when nothing did so by
    // the time the events are handled, which the user cannot tell apart.
    QTimer::singleShot(0, this, [this] {
        if (ViewKind == ViewNone)
            RefreshActionList();
    });
}

// ---- selection and summary ----

void TfrmAction::showStatus()
{
    // The count is told once every key is in; the first rows show before.
    if (lvwAction->keysPending() || m_choicesUnread) {
        ShowWindowStatusText(this, QString());
        return;
    }
    ShowWindowStatusText(this, QStringLiteral("选择了 ") + QString::number(lvwAction->selectedCount())
                                   + QStringLiteral(" 个活动对象（共 ") + QString::number(lvwAction->itemCount())
                                   + QStringLiteral(" 个活动对象）"));
}

void TfrmAction::UpdateCommandStates()
{
    const int n = lvwAction->selectedCount();
    const bool editor = WindowRegistry::isRegistered(FormName::ActionProperty);
    // Data that may only be viewed: an action is still opened to be looked at, nothing more.
    const bool writable = !ViewOnlyData::Active();
    acnNew->setEnabled(editor && writable);
    acnDelete->setEnabled(n >= 1 && writable);
    acnExport->setEnabled(n >= 1 && WindowRegistry::isRegistered(FormName::Export));
    acnPrint->setEnabled(n >= 1 && WindowRegistry::isRegistered(FormName::Print));
    acnEdit->setEnabled(n == 1 && editor);
    acnFinish->setEnabled(n == 1 && writable);
    // The check mark shows the action's state as its row does. While the pop-up menu is open it
    // stays as the menu shows it, since choosing 完成 there means what the menu showed: a row read
    // meanwhile does not turn the choice under the user's pointer.
    if (!pmuAction->isVisible())
        acnFinish->setChecked(n == 1 && ActionRowFinished(lvwAction, lvwAction->selectedRow()));
}

void TfrmAction::lvwActionSelectItem()
{
    if (lvwAction->selectedRow() >= 0) {
        const qint64 age = m_sinceSummary.isValid() ? m_sinceSummary.elapsed() : 1000;
        if (age >= 1000)
            fillSummary();
        else if (!m_summaryTimer->isActive())
            m_summaryTimer->start(int(1000 - age));
    } else {
        m_summaryTimer->stop();
        clearSummary();
    }
    UpdateCommandStates();
    showStatus();
}

void TfrmAction::fillSummary()
{
    m_summaryTimer->stop();
    m_summaryUnread = false;
    const int row = lvwAction->selectedRow();
    if (row < 0 || !dmeDatabase) {
        clearSummary();
        return;
    }
    const int id = lvwAction->itemId(row);
    QStringList method;
    QStringList contact;
    const bool read = ReadSelectedBesideList(lvwAction, [id, &method, &contact] {
        return dmeDatabase->LoadRecordValues(method, SummaryMethodStatement, id)
               && dmeDatabase->LoadRecordValues(contact, SummaryContactStatement, id);
    });
    m_sinceSummary.start();
    if (!read) {
        // Left empty, and read again a moment later while the window is shown, or when it is
        // shown again.
        clearSummary();
        if (isVisible())
            m_summaryTimer->start(TListView::UnreadRetryMs);
        else
            m_summaryUnread = true;
        return;
    }
    lblMethod->setText(RecordValues::value(method, QStringLiteral("Name")).trimmed());
    mmoRemark->setPlainText(RecordValues::value(method, QStringLiteral("Content")).trimmed());
    lblCorrMan->setText(RecordValues::value(contact, QStringLiteral("Name")).trimmed());
    lblRank->setText(RecordValues::value(contact, QStringLiteral("Rank")).trimmed());
    lblTelephone->setText(RecordValues::value(contact, QStringLiteral("Telephone")).trimmed());
    lblCustomer->setText(RecordValues::value(contact, QStringLiteral("Customer")).trimmed());
    // The row may have been read meanwhile too: its check mark follows.
    UpdateCommandStates();
}

void TfrmAction::clearSummary()
{
    for (QLabel* label : {lblCorrMan, lblRank, lblMethod, lblTelephone, lblCustomer})
        label->clear();
    mmoRemark->clear();
}

// ---- commands ----

void TfrmAction::runEditor(int key)
{
    ActionCommands::RunEditor(this, key);
}

void TfrmAction::acnNewExecute()
{
    runEditor(-1);
}

void TfrmAction::acnEditExecute()
{
    if (lvwAction->selectedCount() == 1 && WindowRegistry::isRegistered(FormName::ActionProperty))
        runEditor(lvwAction->itemId(lvwAction->selectedRow()));
}

void TfrmAction::acnDeleteExecute()
{
    if (!ActionCommands::AskAndDelete(lvwAction->selectedIds(), this))
        return;
    lvwAction->removeItems(lvwAction->selectedRows());
    UpdateCommandStates();
    showStatus();
}

void TfrmAction::acnFinishExecute(bool checked)
{
    if (lvwAction->selectedCount() != 1 || !dmeDatabase) {
        UpdateCommandStates();
        return;
    }
    // Cancel in the result dialog leaves the action open with a one-blank result. A refused
    // command changed nothing and leaves the list as it is. The list read again stays where it
    // was, on the action the command was for.
    const ActionCommands::FinishOutcome outcome =
        ActionCommands::ToggleFinished(lvwAction, lvwAction->selectedRow(), ActionCommands::IntentOfToggled(checked),
                                       ActionCommands::CancelledResult::ClearsResult);
    if (outcome == ActionCommands::FinishOutcome::Changed || outcome == ActionCommands::FinishOutcome::ChangedMeanwhile)
        RefreshActionList(true);
    else
        UpdateCommandStates();
}

void TfrmAction::acnPrintExecute()
{
    if (lvwAction->selectedCount() == 1)
        ActionCommands::Print(lvwAction->itemId(lvwAction->selectedRow()));
}

void TfrmAction::acnExportExecute()
{
    ActionCommands::Export(lvwAction->selectedIds());
}
