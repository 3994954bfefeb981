/*
 * Opens each record window that has a date picker, for a record or search with no stored date. It
 * checks that the picker shows a set date and that one Up key moves it forward by one to 366 days.
 * The data function pairs a window kind and a picker name with the date expected; the test builds
 * that window, finds the picker by name and sends the key. init seeds an action and a contact with
 * NULL dates under a fixed clock. cleanup removes windows and shared dialogs before the database.
 */
#include "ActionProperty.h"
#include "ActionSearch.h"
#include "ActionSetTimeRange.h"
#include "Clock.h"
#include "RecordsTestKit.h"
#include "RelatedManProperty.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QtTest>

#include <memory>

using namespace RecordsTestKit;

// The date fields of the record windows other than the contract's sign date (the one that may be
// empty, tried in its editor's test): each opens on a date, also for a record stored without one,
// so stepping it goes on from that date and never from the picker's smallest one.
class TestDateFields : public QObject {
    Q_OBJECT

    QScopedPointer<TestProgramFolder> m_folder;

private slots:
    void init()
    {
        // The fixed clock makes today the date the data rows expect; if opening fails, the test
        // returns before seeding.
        openFreshDatabase(m_folder, QDateTime(QDate(2026, 3, 10), QTime(15, 20)));
        if (QTest::currentTestFailed())
            return;
        // An action and a contact person stored without their dates.
        exec("INSERT INTO Action_1(ID, Subject, DoDate, DoTime, Importance, Method, Customer, CorrMan, Project, Contract, "
             "Template, RedoMode, RedoStep, RedoCondition, RedoBeginDate, RedoEndMode, RedoEndDate, FatherID) "
             "VALUES(1, '拜访', NULL, NULL, 2, 2, 100000000, 100000000, 100000000, 100000000, -1, 0, 1, '', NULL, 1, NULL, -1);"
             "INSERT INTO CorrMan(ID, Name, Birthday) VALUES(11, '张三', NULL);");
    }
    void cleanup()
    {
        deleteTopLevelWindows();
        SharedDialogs::FreeAll();
        delete dmeDatabase;
        dmeDatabase = nullptr;
        Clock::reset();
        m_folder.reset();
    }

    void stepsGoOnFromTheDateShown_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("shown");
        const QDate today(2026, 3, 10);
        QTest::newRow("action date") << "action" << "dtpDoDate" << today;
        QTest::newRow("recurrence begin") << "action" << "dtpRedoBeginDate" << today;
        QTest::newRow("recurrence end") << "action" << "dtpRedoEndDate" << today;
        QTest::newRow("action search from") << "search" << "dtpBeginDate" << today;
        QTest::newRow("action search to") << "search" << "dtpEndDate" << today;
        QTest::newRow("time range from") << "range" << "dtpRangeFrom" << today;
        QTest::newRow("time range to") << "range" << "dtpRangeTo" << today;
        // The birthday opens on a fixed date instead of today.
        QTest::newRow("birthday") << "contact" << "dtpBirthday" << QDate(1990, 1, 1);
    }
    void stepsGoOnFromTheDateShown()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QDate, shown);
        QWidget* w = nullptr;
        if (window == QLatin1String("action")) {
            auto* editor = new TfrmActionProperty;
            QVERIFY(editor->LoadAction(1));
            w = editor;
        } else if (window == QLatin1String("search")) {
            auto* search = new TfrmActionSearch;
            // Checking cbxDoDate is what makes the search's date pickers enabled, and the test
            // requires them enabled.
            search->findChild<QCheckBox*>(QStringLiteral("cbxDoDate"))->setChecked(true);
            w = search;
        } else if (window == QLatin1String("range")) {
            w = new TfrmActionSetTimeRange;
        } else {
            auto* editor = new TfrmRelatedManProperty;
            QVERIFY(editor->LoadContact(11));
            w = editor;
        }
        w->show();
        auto* picker = w->findChild<QDateTimeEdit*>(field);
        QVERIFY(picker);
        QVERIFY(picker->isEnabled());
        QCOMPARE(picker->date(), shown);
        QTest::keyClick(picker, Qt::Key_Up);
        // daysTo counts from the date shown. Stepping any day, month or year section lands between
        // 1 and 366 days later, while a step from the picker's smallest date would fall far
        // outside that range.
        const qint64 days = shown.daysTo(picker->date());
        QVERIFY2(days >= 1 && days <= 366, qPrintable(picker->date().toString(Qt::ISODate)));
    }
};

KELVRAY_TEST_MAIN(TestDateFields)
#include "tst_DateFields.moc"
