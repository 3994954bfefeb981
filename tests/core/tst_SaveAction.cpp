#include "Clock.h"
#include "DbQuery.h"
#include "RecordValues.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "dmeDatabase.h"

#include <QtTest>

// Saving actions and recurrences against a real database file.
class TestSaveAction : public QObject {
    Q_OBJECT

    QString scalar(const QString& sql) { return TestDb::scalar(&m_db->ADOConnection1, sql); }
    // Every row of Action_1 as one text per row, in key order: what a failed save must leave alone.
    QStringList dump()
    {
        return TestDb::rows(&m_db->ADOConnection1, QStringLiteral("SELECT * FROM Action_1 ORDER BY ID"));
    }
    // "DoDate DoTime" of the occurrences of a master, in key order.
    QStringList occurrences(int master, const QString& where = QStringLiteral("1=1"))
    {
        DbQuery q(&m_db->ADOConnection1);
        q.setSql(QStringLiteral("SELECT DoDate, DoTime FROM Action_1 WHERE FatherID=%1 AND RedoMode=0 AND %2 ORDER BY ID")
                     .arg(master)
                     .arg(where));
        if (!q.open())
            return {QStringLiteral("<error>")};
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.text(0) + QLatin1Char('/') + q.text(1);
        return rows;
    }

    // The lines the action editor writes.
    static QStringList editorValues(const QString& redoMode = QStringLiteral("0"))
    {
        return {"DoDate=2026-03-04 10:15:00",
                "DoTime=2026-03-04 09:45:00",
                "WarningSpace=30",
                "Importance=2",
                "Customer=100000000",
                "CorrMan=100000000",
                "Project=100000000",
                "Contract=100000000",
                "Method=2",
                "Template=-1",
                "Autoexecute=0",
                "Subject=回访客户",
                "Content=<NULL>",
                "RedoMode=" + redoMode,
                "RedoStep=1",
                "RedoCondition=0000000",
                "RedoBeginDate=2026-03-04 10:15:00",
                "RedoEndMode=0",
                "RedoMaxTime=1",
                "RedoEndDate=2026-03-04 10:15:00",
                "Finished=0",
                "FinishedResult=<NULL>",
                "FatherID=-1",
                "CycFinished=0"};
    }
    // DoTime of an action without a time of day.
    static inline const QString NoTime = QStringLiteral("1899-12-30 00:00:00");
    static void set(QStringList& values, const QString& name, const QString& value) { RecordValues::setValue(values, name, value); }

private slots:
    void init()
    {
        QString why;
        QVERIFY2(TestDb::openBusinessDatabase(m_folder, m_db, &why), qPrintable(why));
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15)));
    }
    void cleanup()
    {
        m_db.reset();
        m_folder.reset();
    }

    void singleActionKeepsItsKeyAndRearmsTheReminder()
    {
        int key = -1;
        QStringList values = editorValues();
        QVERIFY2(m_db->SaveAction(key, values), qPrintable(m_db->lastError()));
        QCOMPARE(key, 1);
        QCOMPARE(scalar("SELECT DoTime FROM Action_1 WHERE ID=1"), QStringLiteral("2026-03-04 09:45:00"));
        QCOMPARE(scalar("SELECT FatherID FROM Action_1 WHERE ID=1"), QStringLiteral("-1"));

        // The reminder program marked it; an occurrence of an unrelated master stays untouched.
        QVERIFY(m_db->ADOConnection1.executeScript(
            "UPDATE Action_1 SET CycFinished=1; INSERT INTO Action_1(ID, Subject, RedoMode, FatherID, Finished) VALUES(7, 'x', 0, 99, 0)"));
        QStringList again = editorValues();
        set(again, "Subject", "改期回访");
        RecordValues::setValue(again, "CycFinished", "1"); // whatever the caller says: armed again
        QVERIFY(m_db->SaveAction(key, again));
        QCOMPARE(key, 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("2"));
        QCOMPARE(scalar("SELECT Subject FROM Action_1 WHERE ID=1"), QStringLiteral("改期回访"));
        QCOMPARE(scalar("SELECT CycFinished FROM Action_1 WHERE ID=1"), QStringLiteral("False"));
    }

    void weeklyMasterWithOccurrences()
    {
        // From Wednesday 4 March 2026, Mondays and Fridays, four times.
        int key = -1;
        QStringList values = editorValues("2");
        set(values, "RedoCondition", "0100010");
        set(values, "RedoMaxTime", "4");
        set(values, "FatherID", "17"); // an occurrence switched to a recurrence becomes a master of its own
        QVERIFY2(m_db->SaveAction(key, values), qPrintable(m_db->lastError()));
        QCOMPARE(key, 1);
        QCOMPARE(scalar("SELECT FatherID FROM Action_1 WHERE ID=1"), QStringLiteral("-1"));
        QCOMPARE(scalar("SELECT RedoMode FROM Action_1 WHERE ID=1"), QStringLiteral("2"));
        // The master's own moment comes last: its date with the time of DoTime.
        QCOMPARE(occurrences(1), (QStringList{"2026-03-06/2026-03-04 09:45:00", "2026-03-09/2026-03-04 09:45:00",
                                              "2026-03-13/2026-03-04 09:45:00", "2026-03-16/2026-03-04 09:45:00",
                                              "2026-03-04 09:45:00/2026-03-04 09:45:00"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1 WHERE FatherID=1 AND Subject='回访客户' AND Method=2 AND WarningSpace=30"),
                 QStringLiteral("5"));
        // The list handed back holds the last occurrence written.
        QCOMPARE(RecordValues::value(values, "RedoMode"), QStringLiteral("0"));
        QCOMPARE(RecordValues::value(values, "FatherID"), QStringLiteral("1"));
    }

    void dailyOccurrencesCarryTheirMomentInDateAndTime()
    {
        int key = -1;
        QStringList values = editorValues("1");
        QString hours(24, QLatin1Char('0'));
        hours[8] = hours[14] = QLatin1Char('1');
        set(values, "RedoCondition", hours);
        set(values, "RedoMaxTime", "3");
        QVERIFY2(m_db->SaveAction(key, values), qPrintable(m_db->lastError()));
        // The master's own day is generated already: no row of its own beside them.
        QCOMPARE(occurrences(key), (QStringList{"2026-03-04 08:06:00/2026-03-04 08:06:00", "2026-03-04 14:06:00/2026-03-04 14:06:00",
                                                "2026-03-05 08:06:00/2026-03-05 08:06:00"}));
    }

    void resavingReplacesOnlyUnfinishedOccurrences()
    {
        // Every Wednesday from 4 March, three times; the master's own day is one of them.
        int key = -1;
        QStringList values = editorValues("2");
        set(values, "RedoCondition", "0001000");
        set(values, "RedoMaxTime", "3");
        set(values, "DoTime", NoTime);
        QVERIFY2(m_db->SaveAction(key, values), qPrintable(m_db->lastError()));
        QCOMPARE(occurrences(key), (QStringList{"2026-03-04/1899-12-30", "2026-03-11/1899-12-30", "2026-03-18/1899-12-30"}));

        // The user finishes the second occurrence, then saves the master again.
        const QString finishedKey = scalar(QStringLiteral("SELECT ID FROM Action_1 WHERE FatherID=%1 AND date(DoDate)='2026-03-11'").arg(key));
        QVERIFY(m_db->ADOConnection1.executeScript(
            QStringLiteral("UPDATE Action_1 SET Finished=1, FinishedResult='已完成' WHERE ID=%1").arg(finishedKey)));
        const int highest = scalar("SELECT MAX(ID) FROM Action_1").toInt();

        QStringList again = editorValues("2");
        set(again, "RedoCondition", "0001000");
        set(again, "RedoMaxTime", "3");
        set(again, "DoTime", NoTime);
        QVERIFY2(m_db->SaveAction(key, again), qPrintable(m_db->lastError()));
        QCOMPARE(key, 1);
        // The finished one stays with its result; beside it a new unfinished row for the same day.
        QCOMPARE(scalar(QStringLiteral("SELECT FinishedResult FROM Action_1 WHERE ID=%1").arg(finishedKey)), QStringLiteral("已完成"));
        QCOMPARE(occurrences(key, "Finished <> 0"), QStringList{"2026-03-11/1899-12-30"});
        QCOMPARE(occurrences(key, "Finished = 0"),
                 (QStringList{"2026-03-04/1899-12-30", "2026-03-11/1899-12-30", "2026-03-18/1899-12-30"}));
        // The new rows have new keys.
        QCOMPARE(scalar(QStringLiteral("SELECT MIN(ID) FROM Action_1 WHERE FatherID=1 AND Finished=0")), QString::number(highest + 1));
    }

    void failedOccurrenceLeavesTheTableAsItWas()
    {
        int key = -1;
        QStringList values = editorValues("3");
        QString days(31, QLatin1Char('0'));
        days[9] = days[19] = QLatin1Char('1');
        set(values, "RedoCondition", days);
        set(values, "RedoMaxTime", "4");
        QVERIFY2(m_db->SaveAction(key, values), qPrintable(m_db->lastError()));
        const QStringList before = dump();
        QCOMPARE(before.size(), 6);

        // The third occurrence of the next save cannot be written.
        QVERIFY(m_db->ADOConnection1.executeScript(
            "CREATE TRIGGER refuse_may BEFORE INSERT ON Action_1 WHEN NEW.DoDate LIKE '2026-05-20%' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        QStringList changed = editorValues("3");
        days[9] = QLatin1Char('0');
        set(changed, "RedoCondition", days);
        set(changed, "RedoMaxTime", "4");
        set(changed, "Subject", "改过的主题");
        QVERIFY(!m_db->SaveAction(key, changed));
        QVERIFY(m_db->lastError().contains("disk full"));
        QCOMPARE(dump(), before);
        QCOMPARE(key, 1);
        QCOMPARE(RecordValues::value(changed, "RedoMode"), QStringLiteral("3")); // caller's list untouched

        // A new master that fails leaves no row and no key used up.
        int fresh = -1;
        QStringList another = changed;
        QVERIFY(!m_db->SaveAction(fresh, another));
        QCOMPARE(fresh, -1);
        QCOMPARE(dump(), before);
        QVERIFY(m_db->ADOConnection1.executeScript("DROP TRIGGER refuse_may"));
        QVERIFY(m_db->SaveAction(fresh, another));
        QCOMPARE(fresh, 7);
    }

    void masterWithValuesThatDoNotConvert_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("step not a number") << "RedoStep" << "每周";
        QTest::newRow("end mode not a number") << "RedoEndMode" << "x";
        QTest::newRow("begin not a date") << "RedoBeginDate" << "明天";
        QTest::newRow("empty mode") << "RedoMode" << "";
    }
    void masterWithValuesThatDoNotConvert()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        int key = -1;
        QStringList values = editorValues("2");
        set(values, "RedoCondition", "0100000");
        set(values, name, value);
        QVERIFY(!m_db->SaveAction(key, values));
        QCOMPARE(key, -1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));
    }

    // A count is capped like an end date: past the cap nothing is written; at the cap every
    // occurrence is there, each a copy of the master with its own key and day.
    void countIsCapped_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("saved");
        QTest::newRow("at the cap") << "1024" << true;
        QTest::newRow("past the cap") << "1025" << false;
        QTest::newRow("far past the cap") << "50000" << false;
    }
    void countIsCapped()
    {
        QFETCH(QString, count);
        QFETCH(bool, saved);
        int key = -1;
        QStringList values = editorValues("1");
        set(values, "RedoCondition", QString(24, QLatin1Char('1')));
        set(values, "RedoMaxTime", count);
        QCOMPARE(m_db->SaveAction(key, values), saved);
        if (!saved) {
            QCOMPARE(m_db->lastError(), QStringLiteral("循环的总次数不能超过 1024 次。"));
            QCOMPARE(key, -1);
            QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1"), QStringLiteral("0"));
            return;
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM Action_1 WHERE FatherID=1 AND RedoMode=0 AND Subject='回访客户' "
                        "AND WarningSpace=30 AND CycFinished=0 AND CreatedTime='2026-03-01 09:30:15'"),
                 QStringLiteral("1024"));
        QCOMPARE(scalar("SELECT MIN(ID) || '-' || MAX(ID) FROM Action_1 WHERE FatherID=1"), QStringLiteral("2-1025"));
        // Every hour from 00:06 of 4 March: the 1024th is 15:06 of 15 April.
        QCOMPARE(scalar("SELECT DoDate FROM Action_1 WHERE ID=1025"), QStringLiteral("2026-04-15 15:06:00"));
        QCOMPARE(scalar("SELECT DoTime FROM Action_1 WHERE ID=1025"), QStringLiteral("2026-04-15 15:06:00"));
    }

    void invalidRecurrenceStillGivesTheMastersOwnOccurrence()
    {
        int key = -1;
        QStringList values = editorValues("2");
        set(values, "RedoCondition", "01"); // wrong length for weekly
        QVERIFY2(m_db->SaveAction(key, values), qPrintable(m_db->lastError()));
        QCOMPARE(occurrences(key), QStringList{"2026-03-04 09:45:00/2026-03-04 09:45:00"});
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TdmeDatabase> m_db;
};

KELVRAY_TEST_GUILESS_MAIN(TestSaveAction)
#include "tst_SaveAction.moc"
