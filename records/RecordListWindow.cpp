/*
 * Builds and runs a record list window: a list with a summary panel beside it, a command toolbar,
 * a keyword selection combo and a tab strip of views at the foot. A subclass registers columns,
 * views and commands; a tab change reaches SelectView, which may first fill the combo, then
 * RefreshData builds the view's statement, reads the rows and keeps the statement and data stamp
 * so the activation hook can skip a reread while ListIsCurrent holds. Selection changes drive a
 * summary read held to one a second, and rebuild the command states. A read that fails under
 * another program's lock sets an unread flag and is retried by one of three single-shot timers.
 * Editors opened with notifySaved call back RecordSaved, which reads only the saved row again.
 */
#include "RecordListWindow.h"

#include "ChildActivation.h"
#include "Clock.h"
#include "Common.h"
#include "FormNames.h"
#include "Prompt.h"
#include "RecordEditor.h"
#include "RecordSearchDialog.h"
#include "RecordValues.h"
#include "RelationDef.h"
#include "SharedDialogs.h"
#include "SubListPage.h"
#include "ViewOnlyData.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Every widget and timer is created before any connection is made, so the lambdas and the
// activation hook below find each pointer already set.
RecordListWindow::RecordListWindow(const Setup& setup, QWidget* parent) : QWidget(parent), m_setup(setup)
{
    setObjectName(setup.formName);
    setWindowTitle(setup.caption);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar6 = new QToolBar(this);
    ToolBar6->setObjectName(QStringLiteral("ToolBar6"));
    lblSelection = new QLabel(QStringLiteral("选择条件 "), this);
    lblSelection->setObjectName(QStringLiteral("lblSelection"));
    cbxSelection = new QComboBox(this);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    cbxSelection->setMinimumWidth(160);
    cbxSelection->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblSelection->setBuddy(cbxSelection);
    ToolBar6->addWidget(lblSelection);
    ToolBar6->addWidget(cbxSelection);

    m_list = new TListView(this);
    m_list->setObjectName(setup.listName);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    popupMenu = new QMenu(this);
    popupMenu->setObjectName(setup.menuName);

    m_summaryHost = new QWidget(this);
    m_summaryHost->setObjectName(QStringLiteral("pnlSummary"));
    auto* summaryLayout = new QVBoxLayout(m_summaryHost);
    summaryLayout->setContentsMargins(4, 0, 0, 0);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setShape(QTabBar::RoundedSouth);
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(true);

    auto* bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addWidget(ToolBar1);
    bars->addWidget(ToolBar6);
    bars->addStretch(1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(m_list);
    splitter->addWidget(m_summaryHost);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setCollapsible(0, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(bars);
    layout->addWidget(splitter, 1);
    layout->addWidget(TabControl1);

    // Only the keyword views show the selection combo; the window starts without a view.
    ToolBar6->setVisible(false);

    // SetViewTab blocks this signal, so a tab moved through the main window's protocol selects no
    // view and opens no search dialog here.
    connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });
    // The user's choice only: filling the combo from code runs no query.
    connect(cbxSelection, &QComboBox::activated, this, [this] { RefreshData(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecordListWindow::selectionChanged);
    // The named command runs only while enabled, so a double click cannot start a command that its
    // rule, its forms or view-only data have turned off.
    connect(m_list, &TListView::itemDoubleClicked, this, [this] {
        if (m_doubleClick && m_doubleClick->isEnabled())
            m_doubleClick->trigger();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &RecordListWindow::showContextMenu);
    connect(m_list, &TListView::keysRead, this, &RecordListWindow::ShowSelectionStatus);
    // Three single-shot timers: this one delays the summary read; the unread timer retries a
    // failed summary or state read; the reread timer retries a list whose choices or rows could
    // not be read.
    m_summaryTimer = new QTimer(this);
    m_summaryTimer->setSingleShot(true);
    connect(m_summaryTimer, &QTimer::timeout, this, &RecordListWindow::fillSummary);
    m_unreadTimer = new QTimer(this);
    m_unreadTimer->setSingleShot(true);
    connect(m_unreadTimer, &QTimer::timeout, this, &RecordListWindow::readSelectedAgain);
    m_rereadTimer = new QTimer(this);
    m_rereadTimer->setSingleShot(true);
    // When this timer fires, RefreshData runs only if a flag is still set; a RefreshData in
    // between clears m_rowsUnread and stops this timer.
    connect(m_rereadTimer, &QTimer::timeout, this, [this] {
        if (m_choicesUnread || m_rowsUnread)
            RefreshData();
    });

    // Before any view was chosen the window lists every record, but the main window chooses the
    // view right after the first activation: the whole table is read only when nothing did so by
    // the time the events are handled, which the user cannot tell apart.
    m_activation = new ChildActivation(this, [this] {
        // A view has been chosen, so the window either keeps its rows or reads them again.
        if (ViewKind != NoViewKind) {
            // Nothing written since the list was read: it stays as it is, sorted as it was, and the
            // status bar tells of it again.
            if (ListIsCurrent()) {
                ShowSelectionStatus();
                // A failed summary or state read is retried here, because readBeside starts its
                // retry timer only while the window is visible.
                if (m_summaryUnread || m_statesUnread)
                    readSelectedAgain();
            } else {
                RefreshData();
            }
            return;
        }
        // Deferred by a zero timer so that a view the main window chooses in the same round of
        // events wins; only if ViewKind is still unset then is the whole table read.
        QTimer::singleShot(0, this, [this] {
            if (ViewKind == NoViewKind)
                RefreshData();
        });
    });
    resize(900, 560);
}

void RecordListWindow::addColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    m_list->addColumn(caption, width, alignment);
}

// Each add call appends one tab and one view, so tab index and m_views index stay aligned;
// TabControl1Change relies on this to map a tab to its view.
void RecordListWindow::addFixedView(const QString& tabCaption, int kind, std::function<SqlCondition()> filter)
{
    TabControl1->addTab(tabCaption);
    // Aggregate order of View: kind, filter, column, loader, searchForm, allCaption, restriction.
    m_views.append(View{kind, std::move(filter), {}, nullptr, {}, {}, {}});
}

void RecordListWindow::addKeywordView(const QString& tabCaption, int kind, const QString& column, ComboLoader loader)
{
    TabControl1->addTab(tabCaption);
    m_views.append(View{kind, {}, column, loader, {}, QStringLiteral("所有"), {}});
}

void RecordListWindow::addKeywordView(const QString& tabCaption, int kind, const QString& column, ComboLoader loader,
                                      const QString& allCaption, const QString& restriction)
{
    TabControl1->addTab(tabCaption);
    m_views.append(View{kind, {}, column, loader, {}, allCaption, restriction});
}

void RecordListWindow::addSearchView(const QString& tabCaption, const QString& searchForm)
{
    TabControl1->addTab(tabCaption);
    m_views.append(View{SearchViewKind, {}, {}, nullptr, searchForm, {}, {}});
}

void RecordListWindow::setSummaryPanel(QWidget* panel)
{
    m_summaryHost->layout()->addWidget(panel);
}

// Linear search that answers the first view of that kind, nullptr when none matches; NoViewKind
// matches no added view, so ViewFilter then lists every record.
const RecordListWindow::View* RecordListWindow::viewOfKind(int kind) const
{
    for (const View& v : m_views)
        if (v.kind == kind)
            return &v;
    return nullptr;
}

// ---- views ----

void RecordListWindow::SetViewTab(int index)
{
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(index);
}

void RecordListWindow::TabControl1Change()
{
    // Out of range covers -1, which the tab bar reports when it has no tabs.
    const int tab = TabControl1->currentIndex();
    if (tab < 0 || tab >= m_views.size())
        return;
    const View& view = m_views.at(tab);
    if (view.kind != SearchViewKind) {
        SelectView(view.kind);
        return;
    }
    // Cancelling the search keeps the rows of the view before, while the tab shows the search.
    auto* dialog = qobject_cast<QDialog*>(SharedDialog(view.searchForm));
    if (dialog && dialog->exec() == QDialog::Accepted)
        SelectView(SearchViewKind);
}

void RecordListWindow::SelectView(int kind)
{
    // ViewKind is set before any read so ViewFilter sees the new view. The flag is cleared so the
    // RefreshData at the end does not loop back into this method.
    ViewKind = kind;
    m_choicesUnread = false;
    const View* view = viewOfKind(kind);
    // A keyword view is recognised by its loader; fixed and search views have none.
    const bool byKeyword = view && view->loader;
    ToolBar6->setVisible(byKeyword);
    if (byKeyword) {
        cbxSelection->clear();
        // The choices wait for another program's lock as briefly as the list's keys. Without
        // them the view's rows are not known: the list shows none, rather than every record under
        // a choice nobody made, and the view is chosen again a moment later.
        if (dmeDatabase && !ReadListChoicesBriefly(m_list, [this, view] { return view->loader(cbxSelection); })) {
            // Cleared again to drop any entries the loader added before it failed.
            cbxSelection->clear();
            m_choicesUnread = true;
            forgetSummaryRead();
            m_list->clear();
            clearSummary();
            // When the reread timer fires, m_choicesUnread leads RefreshData back into SelectView,
            // so the choices are read before the rows.
            listUnread();
            return;
        }
        if (!view->allCaption.isEmpty())
            cbxSelection->addItem(view->allCaption, NoneId);
        // An empty combo gets index -1, which ViewFilter treats like NoneId.
        cbxSelection->setCurrentIndex(cbxSelection->count() > 0 ? 0 : -1);
    }
    // setCurrentIndex does not emit activated, so the query must be run here explicitly.
    RefreshData();
}

SqlCondition RecordListWindow::ViewFilter() const
{
    // The unfiltered statement, used whenever a view adds no condition.
    const SqlCondition all(QStringLiteral("SELECT ID FROM ") + m_setup.table);
    const View* view = viewOfKind(ViewKind);
    if (!view)
        return all;
    if (view->kind == SearchViewKind) {
        // Exists is checked first so that building a statement never creates the search dialog;
        // until it exists, the search view lists every record.
        auto* dialog = SharedDialogs::Exists(view->searchForm) ? qobject_cast<RecordSearchDialog*>(SharedDialog(view->searchForm))
                                                               : nullptr;
        return dialog ? dialog->SearchFilter : all;
    }
    if (view->loader) {
        // NoneId stands for no choice as well as for the all entry; neither adds a key condition.
        const int key = cbxSelection->currentIndex() >= 0 ? cbxSelection->currentData().toInt() : NoneId;
        QStringList conditions;
        if (!view->restriction.isEmpty())
            conditions << QStringLiteral("(%1)").arg(view->restriction);
        // Example: table Customer, column Grade, key 5, restriction Kind=1 gives "SELECT ID FROM
        // Customer WHERE (Kind=1) AND (Customer.Grade=5)".
        if (key != NoneId)
            conditions << QStringLiteral("(%1.%2=%3)").arg(m_setup.table, view->column).arg(key);
        if (conditions.isEmpty())
            return all;
        return SqlCondition(all.text() + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    }
    // A fixed view's filter is built anew on each call; a view without a filter lists everything.
    return view->filter ? view->filter() : all;
}

SqlCondition RecordListWindow::ViewStatement() const
{
    return GraftListFilter(ViewFilter(), m_setup.baseQuery);
}

bool RecordListWindow::ListIsCurrent() const
{
    // Without a database the list never counts as current, so every activation reads it again.
    return dmeDatabase && ViewStatement().literalText() == m_readStatement
           && ListDataStamp().sameAs(m_readStamp);
}

void RecordListWindow::RefreshData()
{
    // A view whose choices could not be read reads them first.
    if (m_choicesUnread) {
        // SelectView reads the choices and then calls RefreshData itself; if the choices fail
        // again, it arms another retry.
        SelectView(ViewKind);
        return;
    }
    const SqlCondition statement = ViewStatement();
    // This read supersedes any pending retry.
    m_rereadTimer->stop();
    m_rowsUnread = false;
    // Pending summary reads point at rows that are about to be cleared.
    forgetSummaryRead();
    m_list->clear();
    clearSummary();
    // Taken before the read: a write during it makes the next activation read again.
    m_readStamp = ListDataStamp();
    m_readStatement = statement.literalText();
    // A list read on demand waits for another program's lock briefly and reads again by itself;
    // one shown at once is read the same brief way here.
    if (m_list->readOnDemand()) {
        // The result is ignored because an on-demand list waits briefly and retries the read
        // itself.
        FillListViewFromSql(statement, m_list, m_setup.kinds, false);
    } else if (!FillListViewBriefly(statement, m_list, m_setup.kinds, false)) {
        // Cleared again so that no partial rows stay after a failed brief read.
        m_list->clear();
        m_rowsUnread = true;
        listUnread();
        return;
    }
    // Command states and status follow the fresh list; its selection may now be empty.
    UpdateCommandStates(m_list->selectedCount());
    // Restarting the summary clock makes a selection within the next second wait on the timer
    // rather than read at once.
    LastSummaryTime = Clock::now();
    ShowSelectionStatus();
    ResortListView(m_list);
}

void RecordListWindow::listUnread()
{
    // Read again as soon as it is tried: the activation compares no statement.
    m_readStatement.clear();
    // With no rows known, commands behave as if nothing were selected. The status text is emptied
    // because an unread flag is set.
    UpdateCommandStates(0);
    LastSummaryTime = Clock::now();
    ShowSelectionStatus();
    // Retried after a short pause; the timer's lambda reruns RefreshData only while a flag is
    // still set.
    m_rereadTimer->start(TListView::UnreadRetryMs);
}

SqlCondition RecordListWindow::RecordStatement(int id) const
{
    // The view's own condition, kept in parentheses, narrowed to the one record.
    const SqlCondition condition = ExtractWhereClause(ViewFilter());
    SqlCondition filter(QStringLiteral("SELECT ID FROM ") + m_setup.table + QStringLiteral(" WHERE (") + m_setup.table
                        + QStringLiteral(".ID="));
    filter.append(filter.addInteger(id) + QStringLiteral(")"));
    if (!condition.isEmpty())
        filter.append(QStringLiteral(" AND (")).append(condition).append(QStringLiteral(")"));
    return GraftListFilter(filter, m_setup.baseQuery);
}

void RecordListWindow::RecordSaved(int id)
{
    // A temporary list receives the one row, so the shown list is untouched if the read fails.
    TListView staging;
    // A failed single-row read falls back to a whole reload.
    if (!FillListViewFromSql(RecordStatement(id), &staging, m_setup.kinds, false)) {
        RefreshData();
        return;
    }
    const int row = IndexOfItemId(id, m_list);
    // No row means the view no longer keeps the record, so its row, if shown, leaves the list.
    if (staging.itemCount() == 0) {
        if (row >= 0)
            m_list->removeItem(row);
    } else if (row >= 0) {
        m_list->replaceItem(row, staging.item(0));
    } else {
        // A record new to the list is appended; ResortListView below puts it in sort order.
        m_list->addItem(staging.item(0));
    }
    // Any pending summary read is dropped and the panel emptied, since the saved row may be the
    // one summarised.
    forgetSummaryRead();
    clearSummary();
    UpdateCommandStates(m_list->selectedCount());
    LastSummaryTime = Clock::now();
    ShowSelectionStatus();
    ResortListView(m_list);
}

// ---- selection ----

void RecordListWindow::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Rows leave the selection before others join it, as the user sees a click move it.
    bool rowDeselected = false;
    // A selection holds one index per column; counting only column 0 counts each row once.
    for (const QModelIndex& index : deselected.indexes())
        rowDeselected = rowDeselected || index.column() == 0;
    // The panel is emptied as soon as any row leaves the selection, even when others stay
    // selected.
    if (rowDeselected)
        clearSummary();
    int firstSelected = -1;
    // The topmost newly selected row is the one summarised.
    for (const QModelIndex& index : selected.indexes())
        if (index.column() == 0 && (firstSelected < 0 || index.row() < firstSelected))
            firstSelected = index.row();
    // A burst of changes (a range selected at once, a quick second click) reads the database once,
    // and once more at the end of the second for the row selected last.
    if (firstSelected >= 0) {
        m_summaryRow = firstSelected;
        m_summaryId = m_list->itemId(firstSelected);
        // Example: the last read was 300 ms ago, so the timer runs 700 ms. A running timer is not
        // restarted, so a burst ends at the first deadline, and fillSummary then reads whatever
        // m_summaryRow was last set to. qBound keeps the wait within 0 to 1000 ms.
        const qint64 age = LastSummaryTime.msecsTo(Clock::now());
        if (age > 1000)
            fillSummary();
        else if (!m_summaryTimer->isActive())
            m_summaryTimer->start(int(qBound(qint64(0), 1000 - age, qint64(1000))));
    } else if (m_list->selectedCount() == 0) {
        // With nothing selected, pending and failed reads are dropped so that no timer reads a
        // summary later.
        forgetSummaryRead();
    }
    UpdateCommandStates(m_list->selectedCount());
    ShowSelectionStatus();
}

void RecordListWindow::fillSummary()
{
    // Stopped in case this was called directly, as readSelectedAgain does, while the timer was
    // pending.
    m_summaryTimer->stop();
    // The clock restarts when the read begins, so the one-second spacing counts from here.
    LastSummaryTime = Clock::now();
    // The row it was meant for, or the one selected now when that one has moved or gone.
    int row = m_summaryRow;
    // The planned row is abandoned when it is out of range, holds another key after a reload or
    // resort, or is no longer selected.
    if (row < 0 || row >= m_list->model()->rowCount() || m_list->itemId(row) != m_summaryId || !m_list->isItemSelected(row))
        row = m_list->selectedRow();
    if (row < 0) {
        clearSummary();
        return;
    }
    m_summaryRow = row;
    m_summaryId = m_list->itemId(row);
    const int id = m_summaryId;
    // On failure readBeside sets m_summaryUnread and may start the retry timer; the panel stays
    // empty until then.
    if (!readBeside([this, id] { return readSummary(id); }, &m_summaryUnread))
        clearSummary();
}

bool RecordListWindow::ReadBesideList(const std::function<bool()>& read)
{
    // The states share the retry timer with the summary, but keep their own flag.
    return readBeside(read, &m_statesUnread);
}

bool RecordListWindow::readBeside(const std::function<bool()>& read, bool* unread)
{
    *unread = !ReadSelectedBesideList(m_list, read);
    // Left empty, and read again a moment later while the window is shown, or when it is shown
    // again.
    if (*unread && isVisible())
        m_unreadTimer->start(TListView::UnreadRetryMs);
    return !*unread;
}

bool RecordListWindow::ReadSelectedRecord(const QString& statement, QStringList* values,
                                          std::initializer_list<QAction*> commands)
{
    // Cleared first so callers see no values whenever the answer is false.
    values->clear();
    const int id = singleSelectedId();
    // -1 covers both an empty and a multiple selection.
    if (id < 0 || !dmeDatabase)
        return false;
    if (ReadBesideList([statement, values, id] { return dmeDatabase->LoadRecordValues(*values, statement, id); }))
        return true;
    // UpdateCommandStates may have enabled these by rule; an unread state turns them off again.
    for (QAction* a : commands)
        a->setEnabled(false);
    return false;
}

bool RecordListWindow::StatusIsValid(const QStringList& values)
{
    // Whitespace around the status is ignored, so a padded invalid mark still counts as invalid.
    return RecordValues::value(values, QStringLiteral("Status")).trimmed() != QStringLiteral("无效");
}

void RecordListWindow::readSelectedAgain()
{
    // Each read that failed, and only those: one that works again leaves the other's retry alone.
    const bool states = std::exchange(m_statesUnread, false);
    const bool summary = std::exchange(m_summaryUnread, false);
    // With nothing selected there is nothing to read, and the flags stay cleared.
    if (m_list->selectedCount() == 0) {
        clearSummary();
        return;
    }
    // Rebuilding the command states reruns UpdateCommandStates, where overrides read the states
    // through ReadBesideList.
    if (states)
        refreshCommandStates();
    if (summary)
        fillSummary();
}

// Resets throttle and retry state but leaves LastSummaryTime, so the next read is still spaced
// from the last one.
void RecordListWindow::forgetSummaryRead()
{
    m_summaryTimer->stop();
    m_unreadTimer->stop();
    m_summaryUnread = false;
    m_statesUnread = false;
    m_summaryRow = -1;
    m_summaryId = -1;
}

void RecordListWindow::ShowSelectionStatus()
{
    // The count is told once every key is in; the first rows show before.
    if (m_list->keysPending() || m_choicesUnread || m_rowsUnread) {
        ShowWindowStatusText(this, QString());
        return;
    }
    // Example: one row selected of nine, with the Setup's noun in both places.
    ShowWindowStatusText(this, QStringLiteral("选择了 %1 个%2（共 %3 个%2）")
                                   .arg(m_list->selectedCount())
                                   .arg(m_setup.statusNoun)
                                   .arg(m_list->itemCount()));
}

int RecordListWindow::singleSelectedId() const
{
    const QList<int> ids = m_list->selectedIds();
    return ids.size() == 1 ? ids.first() : -1;
}

QStringList RecordListWindow::selectedIdTexts() const
{
    QStringList texts;
    for (int id : m_list->selectedIds())
        texts << QString::number(id);
    return texts;
}

// ---- commands ----

QAction* RecordListWindow::addCommand(const QString& objectName, const QString& caption, Rule rule,
                                      std::function<void()> run, const QStringList& neededForms)
{
    // Parented to the window, which owns and frees it.
    auto* action = new QAction(caption, this);
    action->setObjectName(objectName);
    // A null run leaves the action for the caller to connect.
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // A command starts as not writing until markWriting flags it.
    m_commands.append(Command{action, rule, neededForms});
    addAction(action);
    return action;
}

void RecordListWindow::markWriting(std::initializer_list<QAction*> actions)
{
    // Actions that were not made by addCommand match no Command and are ignored.
    for (Command& c : m_commands)
        if (std::find(actions.begin(), actions.end(), c.action) != actions.end())
            c.writes = true;
}

void RecordListWindow::addToolButton(QAction* action)
{
    ToolBar1->addAction(action);
    // The button's name is "tbn" plus the action's name after its first three characters: "actNew"
    // gives "tbnNew".
    if (QWidget* button = ToolBar1->widgetForAction(action))
        button->setObjectName(QStringLiteral("tbn") + action->objectName().mid(3));
}

void RecordListWindow::UpdateCommandStates(int selectedCount)
{
    const bool viewOnly = ViewOnlyData::Active();
    for (const Command& c : std::as_const(m_commands)) {
        // The base condition: writing commands are off in view-only mode, and every needed form
        // must be registered; a command with no forms passes.
        bool on = !(c.writes && viewOnly)
                  && std::all_of(c.forms.cbegin(), c.forms.cend(), [](const QString& f) { return WindowRegistry::isRegistered(f); });
        switch (c.rule) {
        case Rule::Always:
        // Both keep only the base condition, whatever the selection.
        case Rule::Unmanaged:
            break;
        case Rule::One:
            on = on && selectedCount == 1;
            break;
        case Rule::AtLeastOne:
            on = on && selectedCount >= 1;
            break;
        }
        c.action->setEnabled(on);
    }
}

void RecordListWindow::refreshCommandStates()
{
    UpdateCommandStates(m_list->selectedCount());
}

void RecordListWindow::showContextMenu(const QPoint& pos)
{
    // Forms registered since the last selection change count at once.
    refreshCommandStates();
    // The position comes in viewport coordinates and is mapped to the screen for the popup.
    popupMenu->popup(m_list->viewport()->mapToGlobal(pos));
}

// ---- command helpers ----

QWidget* RecordListWindow::OpenEditor(const QString& editorForm, int id, const std::function<void(QWidget*)>& prepare,
                                      bool notifySaved)
{
    QWidget* editor = SubListPage::openChildEditor(editorForm, id, nullptr, prepare);
    // Only an editor that offers the saved notification gets the callback; others are returned as
    // they are.
    auto* saved = notifySaved && editor ? windowAs<ISavedNotify>(editor) : nullptr;
    if (!saved)
        return editor;
    // A record editor's save reads only its record's row again; any other editor reloads the list.
    QPointer<RecordListWindow> self(this);
    QPointer<RecordEditor> record(qobject_cast<RecordEditor*>(editor));
    saved->SetOnSaved([self, record] {
        if (!self)
            return;
        // A record editor with a key gets only its row read again; any other editor, or one
        // without a key, reloads the list.
        if (record && record->recordId() >= 0)
            self->RecordSaved(record->recordId());
        else
            self->RefreshData();
    });
    return editor;
}

QWidget* RecordListWindow::SharedDialog(const QString& formClass)
{
    return SharedDialogs::Get(formClass);
}

void RecordListWindow::RunDialogOnce(const QString& formClass, const std::function<void(QWidget*)>& prepare)
{
    // An object of the wrong type is freed at once; deleting a null pointer does nothing.
    QWidget* w = WindowRegistry::create(formClass, nullptr);
    auto* dialog = qobject_cast<QDialog*>(w);
    if (!dialog) {
        delete w;
        return;
    }
    if (prepare)
        prepare(dialog);
    dialog->exec();
    // The dialog is freed after exec, so prepare must keep no pointer to it.
    delete dialog;
}

bool RecordListWindow::DeleteSelected()
{
    // The keys are taken before the question, so the count asked about is the count deleted.
    const QList<int> ids = m_list->selectedIds();
    if (ids.isEmpty())
        return false;
    const QString& noun = m_setup.recordNoun;
    const QString question = QStringLiteral("正在删除当前选中的%1条%2信息，如果删除这些数据，它们将永久丢失而无法恢复。\r\n\r\n"
                                            "确实要删除这些选中的%2数据吗？")
                                 .arg(ids.size())
                                 .arg(noun);
    if (!Prompt::question(question, this, ApplicationTitle()))
        return false;
    // A missing database is reported like a refusal, with no reason appended.
    if (!dmeDatabase || !dmeDatabase->DeleteRowsByKeys(m_setup.table, QStringLiteral("ID"), ids)) {
        const QString reason = dmeDatabase ? dmeDatabase->lastError() : QString();
        ShowInfoMessage(QStringLiteral("删除选中的%1数据时发生错误，数据没有被删除。").arg(noun)
                        + (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
        return false;
    }
    // Rows leave the list only after the database has removed them.
    m_list->removeItems(m_list->selectedRows());
    clearSummary();
    refreshCommandStates();
    ShowSelectionStatus();
    return true;
}

void RecordListWindow::PrintSelected(int summaryKind)
{
    const int id = singleSelectedId();
    // Only a single selected record can be printed; the print window is opened without being
    // modal.
    QWidget* print = id >= 0 ? SharedDialog(FormName::Print) : nullptr;
    if (!print)
        return;
    if (auto* summary = windowAs<ISummaryPrint>(print))
        summary->SetSummaryRecord(id, summaryKind);
    print->show();
}

void RecordListWindow::NewActionForSelected(void (IRecordPreset::*presetOwner)(int))
{
    const int id = singleSelectedId();
    auto* editor = id >= 0 ? qobject_cast<QDialog*>(SharedDialog(FormName::ActionProperty)) : nullptr;
    if (!editor)
        return;
    // Loading key -1 turns the editor to a new record before the preset ties it to the selected
    // one.
    if (auto* record = windowAs<IRecordWindow>(editor))
        record->LoadRecord(-1);
    SubListPage::preset(editor, presetOwner, id);
    editor->exec();
}

void RecordListWindow::NewRelationForSelected(int relationKind)
{
    // Nothing opens without a selection; the dialog receives the keys as decimal texts.
    auto* dialog = qobject_cast<TfrmRelationDef*>(SharedDialog(FormName::RelationDef));
    if (!dialog || m_list->selectedCount() == 0)
        return;
    dialog->RelationKind = relationKind;
    dialog->Object2Ids = selectedIdTexts();
    dialog->exec();
}

void RecordListWindow::ImportRecords(int importKind)
{
    auto* dialog = qobject_cast<QDialog*>(SharedDialog(FormName::Import));
    if (!dialog)
        return;
    // The kind is set only when the dialog offers the transfer interface; it is shown either way.
    if (auto* import = windowAs<ITransferDialog>(dialog))
        import->SetTransferKind(importKind);
    dialog->exec();
}

void RecordListWindow::ExportSelected(int exportKind)
{
    auto* dialog = qobject_cast<QDialog*>(SharedDialog(FormName::Export));
    if (!dialog || m_list->selectedCount() == 0)
        return;
    // Source keys go only to a dialog that offers the transfer interface.
    if (auto* exporter = windowAs<ITransferDialog>(dialog)) {
        exporter->SetTransferKind(exportKind);
        exporter->SetSourceIds(selectedIdTexts());
    }
    dialog->exec();
}

void RecordListWindow::SetSelectedStatus(QAction* validAction, int statusColumn)
{
    // Only a single selection is changed.
    const int row = m_list->selectedCount() == 1 ? m_list->selectedRow() : -1;
    if (row < 0 || !dmeDatabase)
        return;
    const int id = m_list->itemId(row);
    // The action has already flipped its mark: the record counted as valid when it is now off.
    const QString status = validAction->isChecked() ? QStringLiteral("有效") : QStringLiteral("无效");
    if (!dmeDatabase->ExecuteSql(QStringLiteral("UPDATE %1 SET Status='%2' WHERE ID=%3").arg(m_setup.table, status).arg(id))) {
        ShowInfoMessage(QStringLiteral("修改%1“%2”的状态时发生错误，请重试......").arg(m_setup.recordNoun, m_list->itemText(row, 0))
                        + QStringLiteral("\r\n\r\n") + dmeDatabase->lastError());
        // On failure the command states are rebuilt, which sets the action's check mark again.
        refreshCommandStates();
        return;
    }
    if (statusColumn >= 0)
        m_list->setItemText(row, statusColumn, status);
    // Selected again, the row reads its mark from the database.
    m_list->setItemSelected(row, false);
    m_list->setItemSelected(row, true);
}

QLabel* RecordListWindow::SummaryLabel(QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* RecordListWindow::SummaryGroup(const QList<QPair<QString, const char*>>& rows, QList<QLabel*>& labels,
                                        const QString& memoCaption, const char* memoName, QPlainTextEdit*& memo)
{
    // The group gets no parent here; it is owned by whatever layout it is later added to.
    auto* group = new QGroupBox(QStringLiteral("摘要"));
    group->setObjectName(QStringLiteral("gbxSummary"));
    group->setMinimumWidth(220);
    group->setMaximumWidth(280);
    auto* form = new QFormLayout;
    labels.clear();
    // Each row adds one label, so labels ends up in the same order as rows.
    for (const auto& [caption, name] : rows) {
        labels << SummaryLabel(group, name);
        form->addRow(caption, labels.last());
    }
    // The memo is handed back through the reference parameter, and it is read-only so the summary
    // cannot be edited.
    memo = new QPlainTextEdit(group);
    memo->setObjectName(QLatin1String(memoName));
    memo->setReadOnly(true);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(form);
    layout->addWidget(new QLabel(memoCaption, group));
    layout->addWidget(memo, 1);
    return group;
}
