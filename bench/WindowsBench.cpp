// What a user waits for on a database of years: start-up to the main window with its calendar,
// a month change in the calendar, the action list's views (its first rows, every key, a sort by
// 客户 and the way back to it when nothing changed, with the memory the sort leaves), the customer
// and contact lists, a save in the customer editor with its list open, and the delete of 100,000
// selected rows. Each figure stands beside the sqlite3 command-line tool's time for the same
// statement, and beside its goal.
//
//   build/bench/bench_windows            (runs offscreen unless QT_QPA_PLATFORM is set)
//
// The database (100,000 customers, 300,000 contact persons, 1,000,000 actions over five years) is
// built on the first run and kept under build/bench/large; each run works on a copy of it.

#include "Action.h"
#include "AdminWindows.h"
#include "BenchDatabase.h"
#include "Clock.h"
#include "CoreWindows.h"
#include "DataModuleResourceData.h"
#include "InfoLibWindows.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Main.h"
#include "MessagingWindows.h"
#include "MyCalendar.h"
#include "ProgramStartup.h"
#include "Prompt.h"
#include "RecordListWindow.h"
#include "RecordsWindows.h"
#include "WindowInterfaces.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

namespace {

double cliSeconds(const QString& file, const SqlCondition& statement)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    cli.start(QStringLiteral(SQLITE3_CLI), {QStringLiteral("-readonly"), file, statement.literalText()});
    cli.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (cli.exitCode() != 0)
        std::fprintf(stderr, "sqlite3 failed: %s\n", cli.readAllStandardError().constData());
    return s;
}

struct Figure {
    const char* what;
    double seconds; // megabytes for a figure of memory
    double cli;   // < 0: no single statement to compare with
    double goal;
    double cliFactor; // > 0: also at most this many times the sqlite3 tool
    int rows;
    const char* unit = "s";
};

QList<Figure> figures;
const double NoGoal = -1; // a figure printed for comparison only

void record(const char* what, double seconds, double cli, double goal, int rows, double cliFactor = 0)
{
    figures.append({what, seconds, cli, goal, cliFactor, rows});
    std::printf("  %-44s %8.3f s\n", what, seconds);
    std::fflush(stdout);
}

// The program's resident memory, in megabytes.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void recordMemory(const char* what, double megabytes, double goal)
{
    figures.append({what, megabytes, -1, goal, 0, 0, "MB"});
    std::printf("  %-44s %8.0f MB\n", what, megabytes);
    std::fflush(stdout);
}

// The sorted key statement as the sqlite3 tool can run it: the list's own text function and
// collation, which only the program has, give way to trim() and NOCASE, which cost alike.
SqlCondition withToolCollation(const SqlCondition& statement)
{
    QString text = statement.literalText();
    text.replace(QRegularExpression(QStringLiteral("LISTTEXT\\(([^,]+),[^)]*\\)")), QStringLiteral("trim(\\1)"));
    text.replace(QStringLiteral("COLLATE LISTORDER"), QStringLiteral("COLLATE NOCASE"));
    return SqlCondition(text);
}

// Runs the events until the list begins to paint once more (at most a minute) and answers the
// seconds from `since` to then: what follows the paint in the same turn of the events (the rest of
// the keys) is not the user's wait for the first rows.
double secondsToPaint(TListView* list, const QElapsedTimer& since)
{
    struct PaintSeen : QObject {
        const QElapsedTimer* since = nullptr;
        double at = -1;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && at < 0)
                at = since->nsecsElapsed() / 1e9;
            return false;
        }
    } watcher;
    watcher.since = &since;
    list->viewport()->installEventFilter(&watcher);
    QElapsedTimer t;
    t.start();
    while (watcher.at < 0 && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    list->viewport()->removeEventFilter(&watcher);
    return watcher.at;
}

template <typename F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

void settle()
{
    QApplication::processEvents();
}

template <typename T>
T* child(QWidget* window, const char* name)
{
    T* w = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!w)
        qFatal("no %s", name);
    return w;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString kept = BenchDatabase::keptLargeDatabase();
    if (kept.isEmpty())
        return 1;
    QTemporaryDir folder;
    if (!BenchDatabase::makeProgramFolder(folder.path(), kept))
        return 1;
    const QString file = folder.path() + QStringLiteral("/Database/VARQ.mdb");
    qputenv("VARQ_HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toUtf8());
    // A Wednesday inside the five years; the questions of the start-up are answered No.
    Clock::setFixed(QDateTime(QDate(2026, 6, 17), QTime(10, 0)));
    Prompt::setTestMode(true);
    RegisterCoreWindows();
    RegisterAdminWindows();
    RegisterRecordsWindows();
    RegisterMessagingWindows();
    RegisterInfoLibWindows();

    std::printf("program figures:\n");
    // Start-up: the data modules open their files (before the login dialog), then, once the login
    // is OK, the main window is made and shown and opens the calendar on the current month.
    ProgramStartup startup;
    const double open = timed([] {
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        DataModuleResourceData = new TDataModuleResourceData;
        DataModuleResourceData->DataModuleCreate();
    });
    if (!dmeDatabase->openError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(dmeDatabase->openError()));
        return 1;
    }
    record("open the databases (before the login)", open, -1, 1.0, 0);
    QWidget* calendar = nullptr;
    const double start = timed([&] {
        startup.Load();
        startup.ShowMainWindow();
        settle();
        calendar = WindowRegistry::findOpen(QStringLiteral("TfrmMyCalendar"));
    });
    if (!calendar) {
        std::fprintf(stderr, "the main window opened no calendar\n");
        return 1;
    }
    const QDate today = Clock::today();
    record("login OK -> main window with its calendar", start, cliSeconds(file, TfrmMyCalendar::MonthStatement(today)), 1.0, 0);

    const double month = timed([&] {
        child<QToolButton>(calendar, "tbnNextMonth")->click();
        settle();
    });
    record("calendar: next month", month, cliSeconds(file, TfrmMyCalendar::MonthStatement(today.addMonths(1))), 0.2, 0);

    // The action list, as the navigation bar opens it: the window, then at once its view.
    TfrmAction* actions = nullptr;
    const double todayView = timed([&] {
        actions = qobject_cast<TfrmAction*>(WindowRegistry::openChild(QStringLiteral("TfrmAction")));
        actions->SelectView(TfrmAction::ViewToday);
        settle();
    });
    TListView* actionList = child<TListView>(actions, "lvwAction");
    SqlCondition statement;
    actions->ViewStatement(&statement);
    record("open the action list on 今天活动", todayView, cliSeconds(file, statement), 0.3, actionList->itemCount());
    actions->SelectView(TfrmAction::ViewPeriod);
    auto* period = child<QComboBox>(actions, "cbxSelection");
    const double week = timed([&] {
        period->setCurrentIndex(TfrmAction::PeriodThisWeek);
        emit period->activated(TfrmAction::PeriodThisWeek);
    });
    actions->ViewStatement(&statement);
    record("action list 本周活动", week, cliSeconds(file, statement), 0.3, actionList->itemCount());
    // 所有活动: the first rows show through the window before the other keys are read.
    // The tab as the user clicks it: the main window's protocol sets it quietly and calls the handler.
    auto* tabs = child<QTabBar>(actions, "TabControl1");
    QElapsedTimer sinceTab;
    sinceTab.start();
    {
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(5);
    }
    actions->TabControl1Change();
    const int firstRowCount = actionList->model()->rowCount(); // itemCount would read the other keys first
    const double firstRows = secondsToPaint(actionList, sinceTab);
    record("  first rows of 所有活动 through the window", firstRows, -1, 0.3, firstRowCount);
    while (actionList->keysPending() && sinceTab.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double all = sinceTab.nsecsElapsed() / 1e9;
    actions->ViewStatement(&statement);
    record("action list 所有活动, every key read", all, cliSeconds(file, statement), 5.0, actionList->itemCount(), 3.0);
    const double paint = timed([&] {
        actionList->viewport()->repaint();
        settle();
    });
    record("  first paint of those rows", paint, -1, 0.3, 0);
    const double end = timed([&] {
        actionList->scrollToBottom();
        actionList->viewport()->repaint();
        settle();
    });
    record("  scroll to the last rows and paint them", end, -1, 0.3, 0);
    // Jumps far enough that each one shows rows not read yet: one page read per step.
    constexpr int Jumps = 100;
    const int jumpRows = actionList->itemCount() / (Jumps + 1);
    const double jumps = timed([&] {
        for (int i = 1; i <= Jumps; ++i) {
            actionList->scrollTo(actionList->model()->index(i * jumpRows, 0), QAbstractItemView::PositionAtTop);
            actionList->viewport()->repaint();
        }
        settle();
    });
    record("  100 jumps through 所有活动, each painted", jumps, -1, NoGoal, Jumps);
    ResetListViewSortState();
    const double sorted = timed([&] {
        ListViewColumnClick(actionList, 3);
        SortListView(actionList);
        actionList->scrollToTop();
        actionList->viewport()->repaint();
        settle();
    });
    SqlCondition sortStatement;
    ListSortedKeyStatement(statement, {dtString, dtDate, dtString, dtString, dtString, dtString}, true, 3, -1, &sortStatement);
    record("  sort 所有活动 by 客户 (the database sorts)", sorted, cliSeconds(file, withToolCollation(sortStatement)), 3.0,
           actionList->itemCount());
    recordMemory("  VARQ's resident memory after the sort", residentMegabytes(), 400);
    // Back to the sorted list from the calendar with nothing written in between: nothing is read
    // again but the rows shown, whose state pictures follow the time of day.
    auto* actionsFrame = qobject_cast<QMdiSubWindow*>(actions->parentWidget());
    auto* calendarFrame = qobject_cast<QMdiSubWindow*>(calendar->parentWidget());
    if (!actionsFrame || !calendarFrame || !actionsFrame->mdiArea()) {
        std::fprintf(stderr, "the windows are not in the work area\n");
        return 1;
    }
    const int firstKey = actionList->itemId(0);
    actionsFrame->mdiArea()->setActiveSubWindow(calendarFrame);
    settle();
    if (!actions->ListIsCurrent())
        std::fprintf(stderr, "the action list counts as changed before coming back\n");
    const double back = timed([&] {
        actionsFrame->mdiArea()->setActiveSubWindow(actionsFrame);
        actionList->viewport()->repaint();
        settle();
    });
    record("  back to 所有活动, nothing changed", back, -1, 0.1, actionList->itemCount());
    if (!actionList->keysInOrder(3, -1) || actionList->itemId(0) != firstKey)
        std::fprintf(stderr, "the list did not keep its sort\n");
    // A look at the sorted list in the main window: KELVRAY_SHOTS names a folder for the picture.
    if (const QString shots = qEnvironmentVariable("KELVRAY_SHOTS"); !shots.isEmpty()) {
        QWidget* frame = actions->window();
        frame->resize(1280, 900);
        actionsFrame->showMaximized();
        actionList->selectItem(2);
        settle();
        if (!frame->grab().save(shots + QStringLiteral("/actions-sorted-by-customer.png")))
            std::fprintf(stderr, "cannot save the picture in %s\n", qPrintable(shots));
    }
    ResetListViewSortState();
    for (int c = 0; c < actionList->columnCount(); ++c)
        actionList->setColumnCaption(c, actionList->columnCaption(c).remove(QStringLiteral(" ▼")).remove(QStringLiteral(" ▲")));
    // Leaving the 1,000,000 rows behind keeps the next windows' figures their own.
    actions->SelectView(TfrmAction::ViewToday);

    RecordListWindow* customers = nullptr;
    const double allCustomers = timed([&] {
        customers = qobject_cast<RecordListWindow*>(WindowRegistry::openChild(QStringLiteral("TfrmCustomer")));
        customers->SelectView(-2);
        settle();
    });
    record("open the customer list on 所有客户", allCustomers, cliSeconds(file, customers->ViewStatement()), 1.5,
           customers->listView()->itemCount());

    RecordListWindow* contacts = nullptr;
    const double allContacts = timed([&] {
        contacts = qobject_cast<RecordListWindow*>(WindowRegistry::openChild(QStringLiteral("TfrmRelatedMan")));
        contacts->SelectView(-2);
        settle();
        contacts->listView()->readPendingKeys();
    });
    record("open the contact list on 所有联系人, every key", allContacts, cliSeconds(file, contacts->ViewStatement()), 1.0,
           contacts->listView()->itemCount());

    // A save in the customer editor, opened from the list (its OnSaved points at the list).
    WindowRegistry::openChild(QStringLiteral("TfrmCustomer"));
    settle();
    TListView* customerList = customers->listView();
    const int row = customerList->itemCount() / 2;
    customerList->selectItem(row);
    child<QAction>(customers, "acnEdit")->trigger();
    settle();
    QWidget* editor = WindowRegistry::findOpen(QStringLiteral("TfrmCustomerProperty"));
    if (!editor) {
        std::fprintf(stderr, "no customer editor\n");
        return 1;
    }
    auto* name = child<QLineEdit>(editor, "edtName");
    name->setText(name->text() + QStringLiteral("新"));
    const double save = timed([&] {
        windowAs<IChildCommands>(editor)->SaveData();
        settle();
    });
    const int savedId = customerList->itemId(row);
    record("save one customer, its list open", save, cliSeconds(file, customers->RecordStatement(savedId)), 0.2, 1);
    if (customerList->itemText(row, 0) != name->text())
        std::fprintf(stderr, "the list does not show the saved name\n");
    editor->close();
    settle();

    // Delete every customer the list shows, 100,000 selected rows.
    WindowRegistry::openChild(QStringLiteral("TfrmCustomer"));
    settle();
    customerList->selectAll();
    const int selected = customerList->selectedCount();
    Prompt::queueAnswer(Prompt::Answer::Yes);
    const double removal = timed([&] {
        child<QAction>(customers, "acnDelete")->trigger();
        settle();
    });
    if (customerList->itemCount() != 0)
        std::fprintf(stderr, "%d rows left after the delete\n", customerList->itemCount());
    record("delete the selected rows of the customer list", removal,
           cliSeconds(file, SqlCondition(QStringLiteral("SELECT COUNT(*) FROM Customer"))), 5.0, selected);

    std::printf("\n%-46s %9s %9s %7s %7s %8s  %s\n", "what", "program", "sqlite3", "ratio", "goal", "rows", "");
    bool allMet = true;
    for (const Figure& f : std::as_const(figures)) {
        const bool timeMet = f.goal < 0 || f.seconds < f.goal;
        const bool factorMet = f.cliFactor <= 0 || f.cli <= 0 || f.seconds <= f.cliFactor * f.cli;
        allMet = allMet && timeMet && factorMet;
        char cli[16] = "-", ratio[16] = "-";
        if (f.cli >= 0) {
            std::snprintf(cli, sizeof cli, "%.3f s", f.cli);
            std::snprintf(ratio, sizeof ratio, "%.1fx", f.seconds / f.cli);
        }
        char goal[16] = "-";
        if (f.goal >= 0)
            std::snprintf(goal, sizeof goal, "%.1f %s", f.goal, f.unit);
        std::printf("%-46s %7.3f %-2s %8s %7s %7s %8d  %s\n", f.what, f.seconds, f.unit, cli, ratio, goal, f.rows,
                    timeMet && factorMet ? "ok" : (qstrcmp(f.unit, "s") == 0 ? "SLOW" : "OVER"));
    }
    std::printf("(the sqlite3 column: the same statement run by the sqlite3 tool, output discarded; for the delete,\n"
                " a count of the customers. Every goal %s.)\n",
                allMet ? "met" : "NOT met");
    std::fflush(stdout);
    return 0;
}
