#include "Customer.h"
#include "InputWatch.h"
#include "Main.h"
#include "MyCalendar.h"
#include "NavBar.h"
#include "RecordsTestKit.h"
#include "RecordsWindows.h"
#include "RelatedMan.h"
#include "TestMain.h"
#include "XInput.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QToolBar>
#include <QtTest>

#include <functional>

using namespace RecordsTestKit;

namespace {

// How long the window may take to answer a click or a key: far below the connection's wait for a
// lock (init), generous for a loaded machine.
constexpr qint64 AnswerMs = 500;

} // namespace

// Another program holds the database alone (BEGIN EXCLUSIVE) while the user goes on working, with
// real clicks and keys through an X server: 客户, 联系人 and 日历 in the navigation bar, a day's
// ">>", a view by keyword, a header. Every click and key is answered at once, no message box comes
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
        // The connection waits 1.5 s for another program's lock rather than 5: a read that still
        // waits that long shows at once against the answer asked for, and the test stays short.
        DbConnectionSettings settings = dmeDatabase->ADOConnection1.settings();
        settings.busyTimeoutMs = 1500;
        QVERIFY(dmeDatabase->ADOConnection1.open(settings));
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
        auto checkAnswered = [&](const char* what, qint64 took) {
            QVERIFY2(watch.modals.isEmpty(), qPrintable(QStringLiteral("a modal window came up: ") + watch.modals.join('|')));
            QVERIFY2(took >= 0, qPrintable(QStringLiteral("%1: the window did not answer").arg(QLatin1String(what))));
            QVERIFY2(took < AnswerMs, qPrintable(QStringLiteral("%1: answered after %2 ms").arg(QLatin1String(what)).arg(took)));
        };

        Unreadable lock(false);
        QVERIFY(lock.isSet());
        QElapsedTimer held;
        held.start();

        // The calendar in front: the day list of 10 March opens, empty, saying why.
        checkAnswered(">>", answer(more10, [&] { return dayList->isVisible(); }));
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
            checkAnswered("客户", answer(item("itmCustomer"), [&] { return qobject_cast<TfrmCustomer*>(front()); }));
            customers = qobject_cast<TfrmCustomer*>(front());
            checkAnswered("联系人", answer(item("itmRelatedMan"), [&] { return qobject_cast<TfrmRelatedMan*>(front()); }));
            contacts = qobject_cast<TfrmRelatedMan*>(front());
            checkAnswered("日历", answer(item("itmCalendar"), [&] { return front() == calendar; }));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(contacts && customers);
        // The month could not be read either: its cells are empty, and the grid says why.
        QCOMPARE(cell10->itemCount(), 0);
        QVERIFY(monthNotice->isVisibleTo(calendar));
        QVERIFY2(monthNotice->text().startsWith(QStringLiteral("列表中的记录现在无法读取")), qPrintable(monthNotice->text()));

        // The customers in front: a header, a view by keyword, 刷新 from the keyboard.
        checkAnswered("客户", answer(item("itmCustomer"), [&] { return front() == customers; }));
        TListView* customerList = customers->listView();
        QHeaderView* header = customerList->header();
        checkAnswered("名称's header", answer(
                                           header, [&] { return customerList->columnCaption(0).endsWith(QStringLiteral(" ▼")); },
                                           QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2)));
        if (QTest::currentTestFailed())
            return;
        QTabBar* tabs = customers->TabControl1;
        checkAnswered("按照区域查看", answer(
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
        checkAnswered("日历", answer(item("itmCalendar"), [&] { return front() == calendar; }));
        QTRY_COMPARE(cell10->itemCount(), 3);
        QVERIFY(!monthNotice->isVisibleTo(calendar));
        QVERIFY2(watch.modals.isEmpty(), qPrintable(watch.modals.join('|')));
    }
};

KELVRAY_TEST_MAIN(TestListWindowsUnderALock)
#include "tst_ListWindowsUnderALock.moc"
