#include "Action.h"
#include "Customer.h"
#include "FormNames.h"
#include "InputWatch.h"
#include "Main.h"
#include "MyCalendar.h"
#include "NavBar.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "RelatedMan.h"
#include "TestDb.h"
#include "TestMain.h"
#include "WindowRegistry.h"
#include "XInput.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace RecordsTestKit;

namespace {

// How long the window may take to answer a click or a key: far below the connection's wait for a
// lock (init), generous for a loaded machine.
constexpr qint64 AnswerMs = 500;

// Whether the selected row is shown whole where the list has it, nothing painted over it: its
// cell of column, empty (no text there), shows the selection's colour on screen.
bool selectedRowShown(TListView* list, int row, int column)
{
    const QRect cell = list->visualRect(list->model()->index(row, column));
    if (!list->isItemSelected(row) || cell.isEmpty() || !list->viewport()->rect().contains(cell))
        return false;
    const QImage shown = list->grab().toImage();
    const QColor colour = shown.pixelColor(list->viewport()->mapTo(list, cell.center()));
    // The style may shade the selection a little.
    auto near = [&colour](const QColor& c) {
        return std::abs(colour.red() - c.red()) + std::abs(colour.green() - c.green()) + std::abs(colour.blue() - c.blue()) <= 16;
    };
    return near(list->palette().color(QPalette::Active, QPalette::Highlight))
           || near(list->palette().color(QPalette::Inactive, QPalette::Highlight));
}

// What a picker's list says while its rows cannot be read, and why.
const QString PickerUnread = QStringLiteral("列表中的记录现在无法读取，列表暂时为空；稍后将重新读取。");
const QString LockedReason = QStringLiteral("数据库被其他程序锁定。");

// The rows the project, contract, product and template pickers find, and a second contact
// person, so that every picker has a row its search leaves out.
void addPickerRows()
{
    exec("INSERT INTO CorrMan(ID, Name, Customer, CreatedTime, UpdatedTime) VALUES"
         "(2, '李四', 2, '2026-03-09 10:00:00', '2026-03-09 10:00:00');"
         "INSERT INTO Project(ID, Subject, Customer) VALUES(1, '甲项目', 1), (2, '乙项目', 2);"
         "INSERT INTO Contract(ID, Code, Subject, Project, Customer) VALUES"
         "(1, 'HT-1', '甲合同', 1, 1), (2, 'HT-2', '乙合同', 2, 2);"
         "INSERT INTO Product(ProductID, ProductName, ProductUnit, ProductPrice) VALUES"
         "(1, '甲产品', '台', 10), (2, '乙产品', '套', 20);"
         "INSERT INTO ActionTemplate(ID, Name, Path) VALUES(1, '甲模板', 'a.txt'), (2, '乙模板', 'b.txt')");
}

// Clicks the picker's 查找 through the X server and answers how long the application took from
// the press until the search had been handled; -1 when it never was.
qint64 timedFind(InputWatch& watch, QDialog* picker)
{
    auto* find = picker->findChild<QToolButton*>(QStringLiteral("tbnFind"));
    if (!find)
        return -1;
    qint64 took = -1;
    // Connected after the picker's own handler: it runs once the search has been made.
    const QMetaObject::Connection handled =
        QObject::connect(find, &QToolButton::clicked, [&took, &watch] { took = watch.input.elapsed(); });
    QString error;
    if (!XInput::click(find, &error))
        qWarning("%s", qPrintable(error));
    else if (!QTest::qWaitFor([&took] { return took >= 0; }, 3000))
        qWarning("查找 was not handled");
    QObject::disconnect(handled);
    // The input's own measure taken before the test goes on.
    QCoreApplication::sendPostedEvents(&watch);
    return took;
}

// Fails the running test unless the click on what was answered in time (took, -1 for never) and
// no modal window came up.
void checkAnswered(const InputWatch& watch, const char* what, qint64 took)
{
    QVERIFY2(watch.modals.isEmpty(), qPrintable(QStringLiteral("a modal window came up: ") + watch.modals.join('|')));
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("%1: the window did not answer").arg(QString::fromUtf8(what))));
    QVERIFY2(took < AnswerMs, qPrintable(QStringLiteral("%1: answered after %2 ms").arg(QString::fromUtf8(what)).arg(took)));
}

} // namespace

// Another program holds the database alone (BEGIN EXCLUSIVE) while the user goes on working, with
// real clicks and keys through an X server: 客户, 联系人 and 日历 in the navigation bar, a day's
// ">>", a view by keyword, a header, a picker's 查找. Every click and key is answered at once, no message box comes
// up (none could take the next click away), each list says in its own place why it is empty, and
// once the other program is done the lists fill by themselves, in the view and order chosen.
class TestListWindowsUnderALock : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(XInput::available(&error), qPrintable(error));
        RegisterRecordsWindows();
    }
    void init()
    {
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        if (QTest::currentTestFailed())
            return;
        // Area 1 is the first of the view by area. Five actions on 10 March: its cell shows ">>".
        exec("INSERT INTO Customer(ID, Name, Type, Trade, Area, CreatedTime, UpdatedTime) VALUES"
             "(1, '甲公司', 3, 1, 1, '2026-03-09 10:00:00', '2026-03-09 10:00:00'),"
             "(2, '乙公司', 3, 1, 1, '2026-03-09 10:00:00', '2026-03-09 10:00:00'),"
             "(3, '丙公司', 3, 1, 2, '2026-03-09 10:00:00', '2026-03-09 10:00:00');"
             "INSERT INTO CorrMan(ID, Name, Customer, CreatedTime, UpdatedTime) VALUES"
             "(1, '张三', 1, '2026-03-09 10:00:00', '2026-03-09 10:00:00');"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
             "INSERT INTO Action_1(ID, Subject, DoDate, DoTime, RedoMode, FatherID) "
             "SELECT i, '拜访' || i, '2026-03-10 00:00:00', '2026-03-10 1' || i || ':00:00', 0, -1 FROM n");
        QVERIFY(TestDb::reopenWithBusyTimeout(&dmeDatabase->ADOConnection1, 1500));
    }
    void cleanup() { closeWindowsAndDatabase(m_folder); }

    void everyClickAnsweredAndTheListsFillAfterwards()
    {
        const PromptsOnScreen onScreen; // a message would be a real modal box
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1200, 900);
        QString error;
        QVERIFY2(XInput::makeActive(main, &error), qPrintable(error));
        QPointer<TfrmMyCalendar> calendar = qobject_cast<TfrmMyCalendar*>(main->ActiveChild());
        QVERIFY(calendar);
        auto* cell10 = calendar->findChild<TListView*>(QStringLiteral("lvwContent10"));
        auto* more10 = calendar->findChild<QLabel*>(QStringLiteral("sttMore10"));
        auto* dayList = calendar->findChild<TListView*>(QStringLiteral("lvwDay"));
        auto* monthNotice = calendar->findChild<QLabel*>(QStringLiteral("lblMonthNotice"));
        QVERIFY(cell10 && more10 && dayList && monthNotice);
        QTRY_COMPARE(cell10->itemCount(), 3);
        QVERIFY(more10->isVisible());
        auto item = [main](const char* name) { return main->fcOutlookBar1->item(QLatin1String(name)); };
        auto front = [main] { return main->ActiveChild(); };

        InputWatch watch;
        // Clicks target (at a point of it) and answers how long the application took from the press
        // until state() held; -1 when it never did.
        auto answer = [&](QWidget* target, const std::function<bool()>& state, QPoint at = QPoint(-1, -1)) -> qint64 {
            QString clickError;
            if (!XInput::click(target, &clickError, at)) {
                qWarning("%s", qPrintable(clickError));
                return -1;
            }
            if (!QTest::qWaitFor(state, 3000))
                return -1;
            const qint64 took = watch.input.elapsed();
            // The input's own measure taken before the test goes on (and blocks in the next click).
            QCoreApplication::sendPostedEvents(&watch);
            return took;
        };

        Unreadable lock(false);
        QVERIFY(lock.isSet());
        QElapsedTimer held;
        held.start();

        // The calendar in front: the day list of 10 March opens, empty, saying why.
        checkAnswered(watch, ">>", answer(more10, [&] { return dayList->isVisible(); }));
        if (QTest::currentTestFailed())
            return;
        checkListSaysWhy(dayList, QStringLiteral("列表中的记录现在无法读取，列表暂时为空；稍后将重新读取。"),
                         QStringLiteral("数据库被其他程序锁定。"));
        if (QTest::currentTestFailed())
            return;

        // Round the navigation bar, for longer than the connection waits for a lock.
        QPointer<TfrmRelatedMan> contacts;
        QPointer<TfrmCustomer> customers;
        while (held.elapsed() < 3000 && !QTest::currentTestFailed()) {
            checkAnswered(watch, "客户", answer(item("itmCustomer"), [&] { return qobject_cast<TfrmCustomer*>(front()); }));
            customers = qobject_cast<TfrmCustomer*>(front());
            checkAnswered(watch, "联系人", answer(item("itmRelatedMan"), [&] { return qobject_cast<TfrmRelatedMan*>(front()); }));
            contacts = qobject_cast<TfrmRelatedMan*>(front());
            checkAnswered(watch, "日历", answer(item("itmCalendar"), [&] { return front() == calendar; }));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(contacts && customers);
        // The month could not be read either: its cells are empty, and the grid says why.
        QCOMPARE(cell10->itemCount(), 0);
        QVERIFY(monthNotice->isVisibleTo(calendar));
        QVERIFY2(monthNotice->text().startsWith(QStringLiteral("日历中的活动现在无法读取")), qPrintable(monthNotice->text()));

        // The customers in front: a header, a view by keyword, 刷新 from the keyboard.
        checkAnswered(watch, "客户", answer(item("itmCustomer"), [&] { return front() == customers; }));
        TListView* customerList = customers->listView();
        QHeaderView* header = customerList->header();
        checkAnswered(watch, "名称's header", answer(
                                           header, [&] { return customerList->columnCaption(0).endsWith(QStringLiteral(" ▼")); },
                                           QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2)));
        if (QTest::currentTestFailed())
            return;
        QTabBar* tabs = customers->TabControl1;
        checkAnswered(watch, "按照区域查看", answer(
                                          tabs, [&] { return customers->ToolBar6->isVisible(); }, tabs->tabRect(1).center()));
        if (QTest::currentTestFailed())
            return;
        customerList->setFocus();
        QVERIFY2(XInput::keys({QStringLiteral("F5")}, &error), qPrintable(error));
        QCoreApplication::sendPostedEvents(&watch);
        QCOMPARE(customers->cbxSelection->count(), 0);
        QCOMPARE(customerList->itemCount(), 0);
        checkListSaysWhy(customerList, QStringLiteral("列表中的记录现在无法读取，列表暂时为空；稍后将重新读取。"),
                         QStringLiteral("数据库被其他程序锁定。"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(main->sbrPanel0->text(), QString());
        QVERIFY2(watch.longest < AnswerMs, qPrintable(QStringLiteral("an input took %1 ms").arg(watch.longest)));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));

        QVERIFY(lock.end());
        // The list in front fills in the view and order chosen meanwhile, with its choices.
        QTRY_COMPARE(columnTexts(customerList), (QStringList{"乙公司", "甲公司"}));
        QCOMPARE(customers->cbxSelection->count(), 9); // the eight areas and 所有
        QCOMPARE(customers->cbxSelection->currentIndex(), 0);
        QCOMPARE(customerList->notice(), QString());
        QCOMPARE(main->sbrPanel0->text(), QStringLiteral("选择了 0 个客户对象（共 2 个客户对象）"));
        // The list behind fills too; the calendar, shown again, has its month.
        QTRY_VERIFY(!contacts->listView()->keysPending());
        QCOMPARE(columnTexts(contacts->listView()), QStringList{"张三"});
        QCOMPARE(main->sbrPanel0->text(), QStringLiteral("选择了 0 个客户对象（共 2 个客户对象）"));
        checkAnswered(watch, "日历", answer(item("itmCalendar"), [&] { return front() == calendar; }));
        QTRY_COMPARE(cell10->itemCount(), 3);
        QVERIFY(!monthNotice->isVisibleTo(calendar));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
    }

    // The pickers under another program's lock, as a user meets them (联系人查找列表 from the
    // short-message window's 增加联系人): 查找 is answered at once and the list, empty, says why,
    // rather than passing for a search that matched nothing. Once the other program is done, the
    // list fills by itself with the rows of the search made (not of a text typed since), and an
    // empty list then means that nothing matched.
    void pickerUnderALock_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("column"); // the column that names the rows found
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<bool>("okAfterFill");
        QTest::newRow("customer") << FormName::CustomerLookForList << "甲" << 0 << QStringList{"甲公司"} << false;
        QTest::newRow("contact") << FormName::RelatedManLookForList << "张" << 0 << QStringList{"张三"} << false;
        QTest::newRow("project") << FormName::ProjectLookForList << "甲" << 0 << QStringList{"甲项目"} << false;
        QTest::newRow("contract") << FormName::ContractLookForList << "甲" << 1 << QStringList{"甲合同"} << false;
        QTest::newRow("product") << FormName::ProductLookForList << "甲" << 1 << QStringList{"甲产品"} << false;
        QTest::newRow("action") << FormName::ActionLookForList << "拜访3" << 0 << QStringList{"拜访3"} << false;
        // OK closes this one without a pick; the fill leaves it on.
        QTest::newRow("template") << FormName::ActionTemplateLookForList << "甲" << 0 << QStringList{"甲模板"} << true;
    }
    void pickerUnderALock()
    {
        QFETCH(QString, form);
        QFETCH(QString, search);
        QFETCH(int, column);
        QFETCH(QStringList, found);
        QFETCH(bool, okAfterFill);
        addPickerRows();
        if (QTest::currentTestFailed())
            return;
        const PromptsOnScreen onScreen; // a message would be a real modal box
        QScopedPointer<QWidget> window(WindowRegistry::create(form));
        auto* picker = qobject_cast<QDialog*>(window.data());
        QVERIFY(picker);
        auto* combo = picker->findChild<QComboBox*>(QStringLiteral("cbxSearchList"));
        auto* ok = picker->findChild<QToolButton*>(QStringLiteral("tbnOk"));
        auto* list = picker->findChild<TListView*>();
        QVERIFY(combo && ok && list);
        QString error;
        QVERIFY2(XInput::makeActive(picker, &error), qPrintable(error));
        InputWatch watch;

        Unreadable lock(false);
        QVERIFY(lock.isSet());
        // A search for every record, then the one meant: the later search is the one read later.
        combo->setEditText(QString());
        checkAnswered(watch, "查找", timedFind(watch, picker));
        if (QTest::currentTestFailed())
            return;
        combo->setEditText(search);
        checkAnswered(watch, "查找", timedFind(watch, picker));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(list->itemCount(), 0);
        checkListSaysWhy(list, PickerUnread, LockedReason);
        if (QTest::currentTestFailed())
            return;
        // Typed, but not searched for.
        combo->setEditText(QString());

        QVERIFY(lock.end());
        QTRY_COMPARE(columnTexts(list, column), found);
        QCOMPARE(list->notice(), QString());
        QCOMPARE(ok->isEnabled(), okAfterFill);
        QCOMPARE(windowAs<IRecordPicker>(picker)->selectedId(), -1);
        QCOMPARE(windowAs<IRecordPicker>(picker)->selectedName(), QString());

        // Nothing matches: an empty list without a word.
        combo->setEditText(QStringLiteral("无此记录"));
        checkAnswered(watch, "查找", timedFind(watch, picker));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(list->itemCount(), 0);
        QCOMPARE(list->notice(), QString());
        QVERIFY2(watch.longest < AnswerMs, qPrintable(QStringLiteral("an input took %1 ms").arg(watch.longest)));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
    }

    // A picker closed while its search could not be read reads nothing while it is closed, nor
    // once freed. Shown again, a picker that starts each opening afresh is empty without a word of
    // a read to come; one that keeps its list reads the search made under the lock.
    void closedPickerReadsNoMore()
    {
        addPickerRows();
        if (QTest::currentTestFailed())
            return;
        const PromptsOnScreen onScreen;
        QScopedPointer<QWidget> customers(WindowRegistry::create(FormName::CustomerLookForList));
        QScopedPointer<QWidget> actions(WindowRegistry::create(FormName::ActionLookForList));
        QScopedPointer<QWidget> products(WindowRegistry::create(FormName::ProductLookForList));
        auto* customerList = customers->findChild<TListView*>();
        auto* actionList = actions->findChild<TListView*>();
        QVERIFY(customerList && actionList);
        InputWatch watch;

        Unreadable lock(false);
        QVERIFY(lock.isSet());
        // Each searched under the lock and cancelled.
        auto searchAndCancel = [&watch](QWidget* window, const QString& text) {
            auto* picker = qobject_cast<QDialog*>(window);
            QVERIFY(picker);
            QString error;
            QVERIFY2(XInput::makeActive(picker, &error), qPrintable(error));
            picker->findChild<QComboBox*>(QStringLiteral("cbxSearchList"))->setEditText(text);
            checkAnswered(watch, "查找", timedFind(watch, picker));
            if (QTest::currentTestFailed())
                return;
            checkListSaysWhy(picker->findChild<TListView*>(), PickerUnread, LockedReason);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(XInput::click(picker->findChild<QToolButton*>(QStringLiteral("ToolButton1")), &error), qPrintable(error));
            QTRY_VERIFY(!picker->isVisible());
        };
        searchAndCancel(customers.data(), QStringLiteral("甲"));
        if (QTest::currentTestFailed())
            return;
        searchAndCancel(products.data(), QStringLiteral("甲"));
        if (QTest::currentTestFailed())
            return;
        products.reset();
        searchAndCancel(actions.data(), QStringLiteral("拜访3"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(lock.end());
        // Longer than a shown picker takes to read its search again.
        QVERIFY(!QTest::qWaitFor([&] { return customerList->itemCount() > 0 || actionList->itemCount() > 0; },
                                 2 * TListView::UnreadRetryMs + AnswerMs));

        // The customer picker shown first: were it to read again, it would do so before the other.
        customers->show();
        QCOMPARE(customerList->itemCount(), 0);
        QCOMPARE(customerList->notice(), QString());
        actions->show();
        QTRY_COMPARE(columnTexts(actionList), QStringList{"拜访3"});
        QCOMPARE(actionList->notice(), QString());
        QCOMPARE(customerList->itemCount(), 0);
        QCOMPARE(customerList->notice(), QString());
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
    }

    // 完成 from the pop-up menu of the action list, far down a long list of finished actions, on a
    // row another program's lock kept unread (End pressed under it): the row stays in view beside
    // the list's notice, and the menu opened then shows the action unfinished and keeps showing it
    // after the lock has ended and the row has been read. Choosing 完成 there means finishing it:
    // the action, finished as far as the menu knew nothing of, is left with its result and the
    // user told, not re-opened with its result erased. Chosen again from the menu, which now shows
    // it finished, it is re-opened; each time the list read again keeps the row selected and in
    // view.
    void finishFromAMenuOpenedUnderALock()
    {
        // By 电话, so that the summary shows the method once it is read.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO Action_1(ID, Subject, Content, DoDate, DoTime, Method, RedoMode, FatherID, Finished, FinishedResult) "
             "SELECT 100 + i, '批量' || i, '内容' || i, '2026-03-02 00:00:00', '2026-03-02 09:00:00', 2, 0, -1, 1, '已签约' FROM n");
        auto* main = new TfrmMain;
        frmMain = main;
        main->resize(1200, 900);
        QString error;
        QVERIFY2(XInput::makeActive(main, &error), qPrintable(error));
        QVERIFY2(XInput::click(main->fcOutlookBar1->item(QStringLiteral("itmAction")), &error), qPrintable(error));
        QTRY_VERIFY(qobject_cast<TfrmAction*>(main->ActiveChild()));
        auto* window = qobject_cast<TfrmAction*>(main->ActiveChild());
        auto* tabs = window->findChild<QTabBar*>(QStringLiteral("TabControl1"));
        auto* list = window->findChild<TListView*>(QStringLiteral("lvwAction"));
        auto* menu = window->findChild<QMenu*>(QStringLiteral("pmuAction"));
        auto* finish = window->findChild<QAction*>(QStringLiteral("acnFinish"));
        auto* method = window->findChild<QLabel*>(QStringLiteral("lblMethod"));
        QVERIFY(tabs && list && menu && finish && method);
        QVERIFY2(XInput::click(tabs, &error, tabs->tabRect(5).center()), qPrintable(error)); // 所有活动
        QTRY_VERIFY(!list->keysPending() && list->itemCount() == 3005);
        auto rowRect = [list](int row) { return list->visualRect(list->model()->index(row, 0)); };
        QVERIFY2(XInput::click(list->viewport(), &error, rowRect(0).center()), qPrintable(error));
        QTRY_COMPARE(list->selectedRow(), 0);
        constexpr int ContactColumn = 2; // empty: these actions have no contact person
        const int last = list->itemCount() - 1;
        const int key = list->itemId(last);
        InputWatch watch;
        Prompt::clearShown();

        Unreadable lock(false);
        QVERIFY(lock.isSet());
        QVERIFY2(XInput::keys({QStringLiteral("End")}, &error), qPrintable(error));
        QTRY_COMPARE(list->selectedRow(), last);
        // (The summary beside the list, which cannot be read either, may tell it first.)
        const QString unreadRows = QStringLiteral("列表中有些记录现在无法读取，暂时显示为空行；再次显示这些记录时将重新读取。");
        QTRY_VERIFY(list->notice().startsWith(unreadRows));
        checkListSaysWhy(list, unreadRows, QStringLiteral("数据库被其他程序锁定。"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ActionRowShowsFinished(list, last), std::nullopt);
        // The notice's band along the foot, and the selected row shown whole above it.
        auto* band = list->findChild<QLabel*>(QStringLiteral("lblListNotice"));
        QVERIFY(band);
        QTRY_VERIFY(band->isVisible());
        QCOMPARE(band->text(), list->notice());
        QVERIFY(selectedRowShown(list, last, ContactColumn));
        QVERIFY(!finish->isChecked());

        QVERIFY2(XInput::rightClick(list->viewport(), &error, rowRect(last).center()), qPrintable(error));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!finish->isChecked());
        QVERIFY(lock.end());
        // The row is read once it is painted again, and the window reads its summary then too.
        QTRY_COMPARE(ActionRowShowsFinished(list, last), std::optional<bool>(true));
        QTRY_VERIFY(!method->text().isEmpty());
        QTRY_VERIFY(list->notice().isEmpty() && !band->isVisible());
        const bool menuShows = finish->isChecked();
        QVERIFY2(XInput::click(menu, &error, menu->actionGeometry(finish).center()), qPrintable(error));
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("True|已签约"));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY2(Prompt::lastText().contains(FinishChangedMeanwhile), qPrintable(Prompt::lastText()));
        QCOMPARE(menuShows, false);
        QTRY_COMPARE(list->selectedIds(), QList<int>{key});
        QTRY_VERIFY(selectedRowShown(list, IndexOfItemId(key, list), ContactColumn));

        // Chosen again from the menu, which shows the action finished now: re-opened without a
        // question, and the list read again shows the same rows from the same one on.
        const int topKey = list->itemId(list->indexAt(QPoint(0, 0)).row());
        QVERIFY2(XInput::rightClick(list->viewport(), &error, rowRect(IndexOfItemId(key, list)).center()), qPrintable(error));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(finish->isChecked());
        QVERIFY2(XInput::click(menu, &error, menu->actionGeometry(finish).center()), qPrintable(error));
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(scalar(QStringLiteral("SELECT Finished, FinishedResult FROM Action_1 WHERE ID=%1").arg(key)),
                 QStringLiteral("False| "));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
        QCOMPARE(Prompt::shown().size(), 1);
        QTRY_COMPARE(list->selectedIds(), QList<int>{key});
        QTRY_VERIFY(selectedRowShown(list, IndexOfItemId(key, list), ContactColumn));
        QCOMPARE(list->itemId(list->indexAt(QPoint(0, 0)).row()), topKey);
    }
};

KELVRAY_TEST_MAIN(TestListWindowsUnderALock)
#include "tst_ListWindowsUnderALock.moc"
