/*
 * Checks LunarDateOf, which fills a LunarDate with the lunar month, day, leap flag and year of the
 * sixty-year cycle for a QDate, and returns false when it cannot. A table of dates drives one
 * check of all four fields. Further tests cover an invalid date, a null result pointer, and the
 * same call made from a second thread.
 */
#include "LunarCalendar.h"
#include "TestMain.h"

#include <QThread>
#include <QtTest>

// Lunar dates of known days (new years, a 30-day month's end, leap months, the 2033 leap eleventh
// month, the ends of the supported centuries) as ICU's Chinese calendar gives them.
class TestLunarCalendar : public QObject {
    Q_OBJECT
private slots:
    void lunarDateOf_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        // The cycle year counts 1 to 60 from 1984's 甲子 year. 2024 is 40 years on, so 41. 1900 is
        // 84 years back, 84 mod 60 = 24, and 1 − 24 + 60 gives 37. 2100 is 116 years on, 116 mod
        // 60 = 56, so 57.
        QTest::addColumn<int>("cycleYear");
        QTest::newRow("new year 2024 (甲辰)") << QDate(2024, 2, 10) << 1 << 1 << false << 41;
        // The eve keeps the old year's number, 40, one below the 41 of the new year a day later.
        QTest::newRow("eve of 2024: the 30th of the twelfth month") << QDate(2024, 2, 9) << 12 << 30 << false << 40;
        QTest::newRow("tenth of the first month") << QDate(2024, 2, 19) << 1 << 10 << false << 41;
        QTest::newRow("twentieth, across February's leap day") << QDate(2024, 2, 29) << 1 << 20 << false << 41;
        QTest::newRow("mid-autumn 2024") << QDate(2024, 9, 17) << 8 << 15 << false << 41;
        QTest::newRow("last day before the leap second month 2023") << QDate(2023, 3, 21) << 2 << 30 << false << 40;
        // A leap month repeats the number of the month before it, so only the leap flag tells 22
        // March apart from an ordinary second month.
        QTest::newRow("first day of the leap second month 2023") << QDate(2023, 3, 22) << 2 << 1 << true << 40;
        QTest::newRow("last day of the leap month") << QDate(2023, 4, 19) << 2 << 29 << true << 40;
        QTest::newRow("third month after the leap month") << QDate(2023, 4, 20) << 3 << 1 << false << 40;
        QTest::newRow("leap sixth month 2025") << QDate(2025, 7, 25) << 6 << 1 << true << 42;
        QTest::newRow("eleventh month 2024") << QDate(2024, 12, 1) << 11 << 1 << false << 41;
        QTest::newRow("twelfth month 2024") << QDate(2024, 12, 31) << 12 << 1 << false << 41;
        QTest::newRow("leap eleventh month 2033") << QDate(2033, 12, 22) << 11 << 1 << true << 50;
        QTest::newRow("new year 1984 begins a cycle (甲子)") << QDate(1984, 2, 2) << 1 << 1 << false << 1;
        QTest::newRow("new year 1900 (庚子)") << QDate(1900, 1, 31) << 1 << 1 << false << 37;
        QTest::newRow("new year 2100") << QDate(2100, 2, 9) << 1 << 1 << false << 57;
    }
    void lunarDateOf()
    {
        QFETCH(QDate, date);
        LunarDate lunar;
        QVERIFY(LunarDateOf(date, &lunar));
        QTEST(lunar.month, "month");
        QTEST(lunar.day, "day");
        QTEST(lunar.leapMonth, "leap");
        QTEST(lunar.cycleYear, "cycleYear");
    }

    void invalidDateLeavesTheResult()
    {
        LunarDate lunar;
        lunar.month = 7;
        QVERIFY(!LunarDateOf(QDate(), &lunar));
        // A failed call must not touch the result, so month keeps the 7 set above; a null pointer
        // fails even for a valid date.
        QCOMPARE(lunar.month, 7);
        QVERIFY(!LunarDateOf(QDate(2024, 2, 10), nullptr));
    }

    // Each thread has its own calendars; a worker gets the same answer as the main thread.
    void anotherThread()
    {
        LunarDate here, there;
        bool ok = false;
        QVERIFY(LunarDateOf(QDate(2023, 3, 22), &here));
        // The lambda captures by reference, so ok and there are read only after wait has confirmed
        // that the worker ended.
        QScopedPointer<QThread> worker(QThread::create([&] { ok = LunarDateOf(QDate(2023, 3, 22), &there); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QVERIFY(ok);
        QCOMPARE(there.month, here.month);
        QCOMPARE(there.day, here.day);
        QCOMPARE(there.leapMonth, true);
    }
};

KELVRAY_TEST_MAIN(TestLunarCalendar)
#include "tst_LunarCalendar.moc"
