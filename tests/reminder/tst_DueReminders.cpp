/*
 * Drives DueReminders and ReminderText from data tables: the row helper builds one ReminderRow
 * with id 7 and subject 回访, and at parses each moment in the yyyy-MM-dd HH:mm:ss form. dueTime
 * checks when a single action becomes due, including how empty, placeholder, stale and over-full
 * date and time values are read. unreadableValue places a bad row between two due rows and checks
 * what is reported, and reminderText compares the reminder message line by line.
 */
#include "DueReminders.h"
#include "ReminderText.h"
#include "TestMain.h"

#include <QtTest>

// Which watched actions are due at a moment, and what their reminder says: pure functions of the
// rows read and the moment, driven by tables of cases.
class TestDueReminders : public QObject {
    Q_OBJECT

    static ReminderRow row(const QString& doDate, const QString& doTime, const QString& warning)
    {
        ReminderRow r;
        r.id = 7;
        r.subject = QStringLiteral("回访");
        r.doDate = doDate;
        r.doTime = doTime;
        r.warningSpace = warning;
        return r;
    }
    // fromString returns an invalid QDateTime when the text does not match the format, so each now
    // value in the tables carries all six fields.
    static QDateTime at(const QString& text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

private slots:
    void dueTime_data()
    {
        QTest::addColumn<QString>("doDate");
        QTest::addColumn<QString>("doTime");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("due");

        // The data layer reads the zero date-time of "no time set" back as "1899-12-30".
        QTest::newRow("no time, 30 min warning: not yet at 23:29:59 the day before")
            << "2026-03-10" << "1899-12-30" << "30" << "2026-03-09 23:29:59" << false;
        // DoDate 2026-03-10 with no time means midnight; 30 minutes before is 2026-03-09 23:30:00,
        // so the row is due from that second and not at 23:29:59.
        QTest::newRow("no time, 30 min warning: due from 23:30 the day before")
            << "2026-03-10" << "1899-12-30" << "30" << "2026-03-09 23:30:00" << true;
        QTest::newRow("empty time reads as midnight")
            << "2026-03-10" << "" << "30" << "2026-03-09 23:30:00" << true;
        QTest::newRow("0:00:00 reads as midnight")
            << "2026-03-10" << "0:00:00" << "1" << "2026-03-09 23:59:00" << true;
        // 14:00:30 less 15 minutes is 13:45:30, so 13:45:29 is one second early.
        QTest::newRow("time less warning counts seconds: one second early")
            << "2026-03-10" << "2026-03-10 14:00:30" << "15" << "2026-03-10 13:45:29" << false;
        QTest::newRow("time less warning counts seconds: on the second")
            << "2026-03-10" << "2026-03-10 14:00:30" << "15" << "2026-03-10 13:45:30" << true;
        // A negative warning acts as zero: due at 14:00:00 itself, not 30 minutes later.
        QTest::newRow("negative warning subtracts nothing: before")
            << "2026-03-10" << "2026-03-10 14:00:00" << "-30" << "2026-03-10 13:59:59" << false;
        QTest::newRow("negative warning subtracts nothing: at the time")
            << "2026-03-10" << "2026-03-10 14:00:00" << "-30" << "2026-03-10 14:00:00" << true;
        // Rows with a zero warning are left out even when long past.
        QTest::newRow("zero warning is never due")
            << "2020-01-01" << "2020-01-01 08:00:00" << "0" << "2026-03-10 12:00:00" << false;
        QTest::newRow("already past due at start")
            << "2025-12-31" << "2025-12-31 09:00:00" << "10" << "2026-03-10 12:00:00" << true;
        // 2880 minutes is two days: due from 2026-03-08 09:00:00, so one second before is not due.
        QTest::newRow("warning in days")
            << "2026-03-10" << "2026-03-10 09:00:00" << "2880" << "2026-03-08 08:59:59" << false;
        // Moving an action on the calendar changes DoDate alone; the day DoTime still carries is stale.
        QTest::newRow("stale earlier day in DoTime does not count")
            << "2026-03-10" << "2026-02-01 09:00:00" << "10" << "2026-03-10 08:49:59" << false;
        // Only the time of day is taken from DoTime: 09:00:00 on 2026-03-10 less 10 minutes is
        // 08:50:00.
        QTest::newRow("stale earlier day in DoTime: due at its time on DoDate")
            << "2026-03-10" << "2026-02-01 09:00:00" << "10" << "2026-03-10 08:50:00" << true;
        QTest::newRow("stale later day in DoTime does not hold it back")
            << "2026-03-10" << "2026-04-01 09:00:00" << "10" << "2026-03-10 08:50:00" << true;
        // The editor writes the date picker's whole date-time into DoDate.
        QTest::newRow("time of day in DoDate does not count")
            << "2026-03-10 16:20:00" << "1899-12-30" << "30" << "2026-03-09 23:30:00" << true;
        QTest::newRow("empty day reads as day zero, due at once")
            << "" << "" << "10" << "2026-03-10 12:00:00" << true;
    }
    void dueTime()
    {
        QFETCH(QString, doDate);
        QFETCH(QString, doTime);
        QFETCH(QString, warning);
        QFETCH(QString, now);
        QFETCH(bool, due);
        // error must stay empty for every row of this table; only the count of due rows, 0 or 1,
        // is compared.
        const DueCheck check = DueReminders({row(doDate, doTime, warning)}, at(now));
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QCOMPARE(check.due.size(), due ? 1 : 0);
    }

    // A value that cannot be read is reported, never guessed: the rows before it are still reminded
    // of, the rows after it wait.
    void unreadableValue_data()
    {
        QTest::addColumn<QString>("doDate");
        QTest::addColumn<QString>("doTime");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("badValue");
        QTest::newRow("day") << "2026-02-30" << "" << "10" << "2026-02-30";
        QTest::newRow("time of day") << "2026-03-10" << "25:70" << "10" << "25:70";
        QTest::newRow("warning time") << "2026-03-10" << "" << "1.5" << "1.5";
    }
    void unreadableValue()
    {
        QFETCH(QString, doDate);
        QFETCH(QString, doTime);
        QFETCH(QString, warning);
        QFETCH(QString, badValue);
        // first and last are alike and long due (2026-03-01 less 5 minutes), so only the bad row
        // between them decides whether last is reported; the ids tell them apart.
        ReminderRow first = row(QStringLiteral("2026-03-01"), QString(), QStringLiteral("5"));
        first.id = 1;
        ReminderRow bad = row(doDate, doTime, warning);
        bad.id = 2;
        ReminderRow last = row(QStringLiteral("2026-03-01"), QString(), QStringLiteral("5"));
        last.id = 3;
        const DueCheck check = DueReminders({first, bad, last}, at(QStringLiteral("2026-03-10 12:00:00")));
        QCOMPARE(check.due.size(), 1);
        QCOMPARE(check.due.first().id, qint64(1));
        // The error must name both the unreadable text and the subject of the row it came from.
        QVERIFY2(check.error.contains(badValue), qPrintable(check.error));
        QVERIFY2(check.error.contains(QStringLiteral("回访")), qPrintable(check.error));
    }

    void reminderText_data()
    {
        QTest::addColumn<QStringList>("fields"); // importance, customer, contact, project, contract
        QTest::addColumn<QString>("doTime");
        QTest::addColumn<QStringList>("lines");

        // The day comes from DoDate and the time from DoTime, so the 2026-02-01 in DoTime is not
        // shown; the empty line follows the contact line.
        QTest::newRow("every record")
            << QStringList{"高", "华联商厦", "王伟", "二期扩建", "HT-001"} << "2026-02-01 14:30:05"
            << QStringList{"新提醒", "", "主题   ：回访", "执行时间：2026-03-10  14:30:05", "方式    ：会晤",
                           "优先级  ：高", "内容    ：带上报价单", "", "客户    ：华联商厦", "联系人  ：王伟", "",
                           "项目    ：二期扩建", "合同    ：HT-001"};
        // Empty names drop their lines and the 1899-12-30 placeholder shows as 00:00:00; the
        // message ends with the empty line after the content.
        QTest::newRow("no records, no priority, midnight shown")
            << QStringList{"", "", "", "", ""} << "1899-12-30"
            << QStringList{"新提醒", "", "主题   ：回访", "执行时间：2026-03-10  00:00:00", "方式    ：会晤",
                           "内容    ：带上报价单", ""};
        QTest::newRow("contact person alone is followed by an empty line")
            << QStringList{"", "", "王伟", "", ""} << ""
            << QStringList{"新提醒", "", "主题   ：回访", "执行时间：2026-03-10  00:00:00", "方式    ：会晤",
                           "内容    ：带上报价单", "", "联系人  ：王伟", ""};
        // A time of day without seconds, 09:05, is shown as 09:05:00; with no contact line,
        // customer is followed straight by contract with no empty line.
        QTest::newRow("customer and contract without contact")
            << QStringList{"", "华联商厦", "", "", "HT-001"} << "09:05"
            << QStringList{"新提醒", "", "主题   ：回访", "执行时间：2026-03-10  09:05:00", "方式    ：会晤",
                           "内容    ：带上报价单", "", "客户    ：华联商厦", "合同    ：HT-001"};
    }
    void reminderText()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, doTime);
        QFETCH(QStringList, lines);
        // DoDate carries a time of day, 16:20:00, that the message must not show; the shown time
        // comes from doTime alone.
        ReminderRow r = row(QStringLiteral("2026-03-10 16:20:00"), doTime, QStringLiteral("10"));
        r.content = QStringLiteral("带上报价单");
        r.methodName = QStringLiteral("会晤");
        r.importanceName = fields.at(0);
        r.customerName = fields.at(1);
        r.corrManName = fields.at(2);
        r.projectName = fields.at(3);
        r.contractName = fields.at(4);

        const QString text = ReminderText(r);
        // Every line, the last one too, ends in a line break.
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        // Splitting after the final line break leaves one empty last element, removed before the
        // compare.
        QStringList got = text.split(QLatin1Char('\n'));
        got.removeLast();
        QCOMPARE(got, lines);
    }
};

// The .moc include after it is needed because a Q_OBJECT class is declared in this .cpp file.
KELVRAY_TEST_MAIN(TestDueReminders)
#include "tst_DueReminders.moc"
