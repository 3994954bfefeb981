/*
 * Tests ExpandRecurrence and its helpers in ActionRecurrence against fixed tables: each row gives
 * a mode, a step, a string of slot flags, an end value read as a count or a date, and a begin
 * moment, and lists the moments expected as strings. The expansion rows append into a list that
 * already holds a marker, so the test checks both the output and that existing entries are kept.
 * Further tests check appendOwnMoment after an expansion, the cap on date-bounded expansions, an
 * uncapped count, and the slot numbering of yearly flags. Every call passes the same fixed now().
 */
#include "ActionRecurrence.h"
#include "TestMain.h"

#include <QtTest>

// The expansion of a repeating action, driven by tables of settings and the moments they give.
class TestActionRecurrence : public QObject {
    Q_OBJECT

    static QString flags(int length, std::initializer_list<int> ticked)
    {
        // Slots are 1-based, so slot s sets character s-1; for example, flags(7, {2, 6}) gives
        // "0100010", which ticks Monday and Friday.
        QString f(length, QLatin1Char('0'));
        for (int s : ticked)
            f[s - 1] = QLatin1Char('1');
        return f;
    }
    // Hour and minute default to zero, so at(y, m, d) is midnight of that day.
    static QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
    // A fixed moment keeps each expected list independent of the day the tests run.
    static const QDateTime& now()
    {
        static const QDateTime n = at(2026, 3, 1, 9, 30);
        return n;
    }

private slots:
    // The rows show the modes: 1 is daily with 24 hour flags, 2 weekly with 7, 3 monthly with 31,
    // and 4 yearly with 366. endMode 0 reads endValue as a count, and 1 reads it as a date. Only
    // daily rows give a time of day in their results.
    void expansion_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("endValue");
        QTest::addColumn<int>("endMode");
        QTest::addColumn<QDateTime>("begin");
        QTest::addColumn<QStringList>("expected");

        // 4 March 2026 is a Wednesday. Week flags run Sunday (1) to Saturday (7).
        QTest::newRow("weekly Mon+Fri from a Wednesday, 4 times")
            << 2 << 1 << flags(7, {2, 6}) << "4" << 0 << at(2026, 3, 4, 15, 20)
            << QStringList{"2026-03-06", "2026-03-09", "2026-03-13", "2026-03-16"};
        // From Sunday 1 March with step 2, the week of 1 to 7 March gives the 1st and 4th, the
        // week of 8 to 14 is skipped, and the week from the 15th gives the 15th and 18th.
        QTest::newRow("weekly every 2nd week, Sun+Wed")
            << 2 << 2 << flags(7, {1, 4}) << "4" << 0 << at(2026, 3, 1)
            << QStringList{"2026-03-01", "2026-03-04", "2026-03-15", "2026-03-18"};
        // Hour slots fall at six minutes past; the begin's own time of day does not count.
        QTest::newRow("daily hours 8 and 14, 3 times")
            << 1 << 1 << flags(24, {9, 15}) << "3" << 0 << at(2026, 3, 4, 10, 30)
            << QStringList{"2026-03-04 08:06:00", "2026-03-04 14:06:00", "2026-03-05 08:06:00"};
        // Slot 1 is hour 0, and step 3 moves the day from 4 to 7 to 10 March.
        QTest::newRow("daily every 3rd day at midnight slot")
            << 1 << 3 << flags(24, {1}) << "3" << 0 << at(2026, 3, 4)
            << QStringList{"2026-03-04 00:06:00", "2026-03-07 00:06:00", "2026-03-10 00:06:00"};
        // Slot 24 is hour 23. An end at 00:00 on 6 March still lets 23:06 that day through, so the
        // end bounds the day and not the moment.
        QTest::newRow("daily to an end picker at midnight keeps the end day's hours")
            << 1 << 1 << flags(24, {24}) << "2026-03-06 00:00:00" << 1 << at(2026, 3, 4)
            << QStringList{"2026-03-04 23:06:00", "2026-03-05 23:06:00", "2026-03-06 23:06:00"};
        // The Monday 16 March occurrence is kept although the end falls at 15:00 that day.
        QTest::newRow("weekly to an end date: the end day included")
            << 2 << 1 << flags(7, {2}) << "2026-03-16 15:00:00" << 1 << at(2026, 3, 4)
            << QStringList{"2026-03-09", "2026-03-16"};
        // With slot 31 ticked, months of 30 days and February give nothing, so the count of 3
        // reaches into May.
        QTest::newRow("monthly 31st only: months of 31 days")
            << 3 << 1 << flags(31, {31}) << "3" << 0 << at(2026, 1, 1)
            << QStringList{"2026-01-31", "2026-03-31", "2026-05-31"};
        // Begun on the 31st, the period start is clamped to the 28th and stays there.
        QTest::newRow("monthly 31st begun on the 31st")
            << 3 << 1 << flags(31, {31}) << "3" << 0 << at(2026, 1, 31)
            << QStringList{"2026-01-31", "2026-03-31", "2026-05-31"};
        // The scan from 15 February reaches 17 March, the next one starts on 15 March: 16 March
        // lies in both and is generated once, and the repeat does not use up the count.
        QTest::newRow("monthly overlapping scans give a day once")
            << 3 << 1 << flags(31, {16}) << "3" << 0 << at(2026, 2, 15)
            << QStringList{"2026-02-16", "2026-03-16", "2026-04-16"};
        // Step 2 scans January, March and May. The end on 19 May keeps 1 May and drops 20 May.
        QTest::newRow("monthly every 2nd month by end date")
            << 3 << 2 << flags(31, {1, 20}) << "2026-05-19" << 1 << at(2026, 1, 1)
            << QStringList{"2026-01-01", "2026-01-20", "2026-03-01", "2026-03-20", "2026-05-01"};
        // Slot 60 is 29 February (see yearlySlots), so 2026, 2027 and the years up to 2031 give
        // nothing.
        QTest::newRow("yearly 29 February: leap years only")
            << 4 << 1 << flags(366, {60}) << "2" << 0 << at(2026, 1, 1)
            << QStringList{"2028-02-29", "2032-02-29"};
        // Slot 59 matches in leap years too, and the first match after a June begin is in the next
        // year.
        QTest::newRow("yearly 28 February: every year")
            << 4 << 1 << flags(366, {59}) << "3" << 0 << at(2027, 6, 1)
            << QStringList{"2028-02-28", "2029-02-28", "2030-02-28"};
        // The 1 March slot is the same 61 in common and leap years.
        QTest::newRow("yearly 1 March: every year")
            << 4 << 1 << flags(366, {61}) << "3" << 0 << at(2027, 1, 1)
            << QStringList{"2027-03-01", "2028-03-01", "2029-03-01"};
        // The 367-day scan reaches the next 1 January, which the next scan starts on.
        QTest::newRow("yearly 1 January: overlapping scans give it once")
            << 4 << 1 << flags(366, {1}) << "3" << 0 << at(2026, 1, 1)
            << QStringList{"2026-01-01", "2027-01-01", "2028-01-01"};
        // Scans start in 2026, 2028 and 2030, and each one reaches the next 1 January. The end on
        // 30 December 2030 drops 2030-12-31.
        QTest::newRow("yearly every 2nd year by end date")
            << 4 << 2 << flags(366, {1, 366}) << "2030-12-30 23:59:59" << 1 << at(2026, 1, 1)
            << QStringList{"2026-01-01", "2026-12-31", "2027-01-01", "2028-01-01", "2028-12-31", "2029-01-01", "2030-01-01"};
        // With every weekday ticked, a count of 1 gives the begin day alone.
        QTest::newRow("count of 1") << 2 << 1 << flags(7, {1, 2, 3, 4, 5, 6, 7}) << "1" << 0 << at(2026, 3, 4)
                                    << QStringList{"2026-03-04"};
        QTest::newRow("end date before begin") << 2 << 1 << flags(7, {4}) << "2026-03-03 23:00:00" << 1 << at(2026, 3, 4)
                                               << QStringList{};
        // Begun off the leap cycle, every fourth year's scan misses 29 February: the count is
        // never reached and the far end stops the expansion.
        QTest::newRow("flags that never match end by themselves")
            << 4 << 4 << flags(366, {60}) << "3" << 0 << at(2025, 3, 1) << QStringList{};

        // Invalid settings all append nothing: an unknown mode, a zero step, a flag string whose
        // length does not fit the mode, and an end value that does not parse or is zero.
        const QStringList none;
        QTest::newRow("mode 0") << 0 << 1 << flags(7, {1}) << "3" << 0 << at(2026, 3, 1) << none;
        QTest::newRow("mode 5") << 5 << 1 << flags(7, {1}) << "3" << 0 << at(2026, 3, 1) << none;
        QTest::newRow("step 0") << 2 << 0 << flags(7, {1}) << "3" << 0 << at(2026, 3, 1) << none;
        QTest::newRow("flags of another mode") << 2 << 1 << flags(31, {1}) << "3" << 0 << at(2026, 3, 1) << none;
        QTest::newRow("count not a number") << 2 << 1 << flags(7, {1}) << "drei" << 0 << at(2026, 3, 1) << none;
        QTest::newRow("count 0") << 2 << 1 << flags(7, {1}) << "0" << 0 << at(2026, 3, 1) << none;
        QTest::newRow("end date not a date") << 2 << 1 << flags(7, {1}) << "2026-13-40" << 1 << at(2026, 3, 1) << none;
    }
    void expansion()
    {
        QFETCH(int, mode);
        QFETCH(int, step);
        QFETCH(QString, condition);
        QFETCH(QString, endValue);
        QFETCH(int, endMode);
        QFETCH(QDateTime, begin);
        QFETCH(QStringList, expected);
        // The marker has to survive the call and stay first, which shows the results are added
        // after it.
        QStringList target{"already there"};
        ExpandRecurrence(mode, step, condition, &target, endValue, endMode, begin, now());
        QCOMPARE(target.takeFirst(), QStringLiteral("already there")); // appends, never clears
        QCOMPARE(target, expected);
    }

    // The rows a master's save writes: its generated occurrences, and its own moment (the day of
    // DoDate at the time of DoTime) last unless its day is generated already.
    void mastersOwnMoment_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("endValue");
        QTest::addColumn<int>("endMode");
        QTest::addColumn<QDateTime>("own");
        QTest::addColumn<QStringList>("expected");
        // Begun on Wednesday 4 March 2026, the master's own day.
        QTest::newRow("a Wednesday start off its Monday and Friday slots keeps its own row")
            << 2 << flags(7, {2, 6}) << "4" << 0 << at(2026, 3, 4, 9, 45)
            << QStringList{"2026-03-06", "2026-03-09", "2026-03-13", "2026-03-16", "2026-03-04 09:45:00"};
        QTest::newRow("a weekly meeting begun on its own weekday has one row that day")
            << 2 << flags(7, {4}) << "3" << 0 << at(2026, 3, 4, 9, 45) << QStringList{"2026-03-04", "2026-03-11", "2026-03-18"};
        // 9 March is generated as a Monday occurrence, so the master's own moment adds no row.
        QTest::newRow("its day generated later in the recurrence")
            << 2 << flags(7, {2, 6}) << "4" << 0 << at(2026, 3, 9, 14, 0)
            << QStringList{"2026-03-06", "2026-03-09", "2026-03-13", "2026-03-16"};
        // Monthly slot 4 from 4 March gives 4 March and 4 April before the 30 April end. The own
        // day, 1 June, is not among them, so its row is appended last with its time.
        QTest::newRow("a day beyond the end date keeps its own row")
            << 3 << flags(31, {4}) << "2026-04-30" << 1 << at(2026, 6, 1, 8, 0)
            << QStringList{"2026-03-04", "2026-04-04", "2026-06-01 08:00:00"};
        // 4 March already has generated hours, so no row is added for 09:45. The match is made by
        // day, not by time.
        QTest::newRow("daily hours on its day: the day has its occurrences")
            << 1 << flags(24, {9, 15}) << "3" << 0 << at(2026, 3, 4, 9, 45)
            << QStringList{"2026-03-04 08:06:00", "2026-03-04 14:06:00", "2026-03-05 08:06:00"};
        QTest::newRow("daily hours, its day not among them")
            << 1 << flags(24, {9}) << "2" << 0 << at(2026, 3, 10, 9, 45)
            << QStringList{"2026-03-04 08:06:00", "2026-03-05 08:06:00", "2026-03-10 09:45:00"};
        // An empty flag string generates nothing, leaving the own moment as the only row.
        QTest::newRow("nothing generated: its own row alone")
            << 2 << flags(7, {}) << "3" << 0 << at(2026, 3, 4, 9, 45) << QStringList{"2026-03-04 09:45:00"};
    }
    void mastersOwnMoment()
    {
        QFETCH(int, mode);
        QFETCH(QString, condition);
        QFETCH(QString, endValue);
        QFETCH(int, endMode);
        QFETCH(QDateTime, own);
        QFETCH(QStringList, expected);
        QStringList moments;
        // Every row expands from 10:15 on 4 March with step 1, so only the own moment varies
        // between rows.
        ExpandRecurrence(mode, 1, condition, &moments, endValue, endMode, at(2026, 3, 4, 10, 15), now());
        ActionRecurrence::appendOwnMoment(&moments, own);
        QCOMPARE(moments, expected);
    }

    // Every hour is flagged and the end lies years away, so the result is limited only by
    // MaxOccurrencesByDate.
    void endByDateIsCapped()
    {
        QStringList target;
        ExpandRecurrence(1, 1, QString(24, QLatin1Char('1')), &target, "2030-01-01", 1, at(2026, 3, 4), now());
        QCOMPARE(target.size(), ActionRecurrence::MaxOccurrencesByDate);
        // 1024 hours = 42 whole days and 16 hours: the last is hour 15 of the 43rd day.
        QCOMPARE(target.first(), QStringLiteral("2026-03-04 00:06:00"));
        QCOMPARE(target.last(), QStringLiteral("2026-04-15 15:06:00"));
    }

    void countBeyondTheDateCap()
    {
        // A count is not capped: it gives exactly its number.
        QStringList target;
        // 1500 is more than the date cap, and the count still gives all 1500. With every weekday
        // ticked, the last entry is the begin plus 1499 days.
        ExpandRecurrence(2, 1, QString(7, QLatin1Char('1')), &target, "1500", 0, at(2026, 3, 4), now());
        QCOMPARE(target.size(), 1500);
        QCOMPARE(target.last(), QDate(2026, 3, 4).addDays(1499).toString(QStringLiteral("yyyy-MM-dd")));
    }

    // The numbering follows a leap year, with 29 February at 60. Common years skip slot 60, so
    // their 1 March is still 61 and their 31 December is 366.
    void yearlySlots_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("slot");
        QTest::newRow("1 January") << QDate(2027, 1, 1) << 1;
        QTest::newRow("28 February, common year") << QDate(2027, 2, 28) << 59;
        QTest::newRow("29 February") << QDate(2028, 2, 29) << 60;
        QTest::newRow("1 March, common year") << QDate(2027, 3, 1) << 61;
        QTest::newRow("1 March, leap year") << QDate(2028, 3, 1) << 61;
        QTest::newRow("31 December, common year") << QDate(2027, 12, 31) << 366;
    }
    void yearlySlots()
    {
        QFETCH(QDate, day);
        QFETCH(int, slot);
        QCOMPARE(ActionRecurrence::yearlySlotOf(day), slot);
    }
};

// The tests only check date logic, so no window is created.
KELVRAY_TEST_GUILESS_MAIN(TestActionRecurrence)
#include "tst_ActionRecurrence.moc"
