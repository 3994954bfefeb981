/*
 * Table-driven check of DateTimePattern::format: format_data builds rows of a pattern, a fixed
 * moment and the exact text expected, and format runs each row through the formatter and compares.
 * The rows fix which letters mean what. They cover how "m" turns into the minute after an hour
 * letter, how an unquoted am/pm marker switches to the 12-hour clock, and how quoted and other
 * characters are copied unchanged.
 */
#include "DateTimePattern.h"
#include "TestMain.h"

#include <QtTest>

class TestDateTimePattern : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        const QDateTime morning(QDate(2026, 3, 1), QTime(9, 5, 7));   // a Sunday
        const QDateTime evening(QDate(2026, 11, 23), QTime(21, 45, 0)); // a Monday
        // Half past midnight has hour 0, which the 12-hour row below must show as 12.
        const QDateTime midnight(QDate(2026, 1, 2), QTime(0, 30, 0));
        QTest::newRow("years") << "yyyy yy y" << morning << "2026 26 26";
        QTest::newRow("month, unpadded and padded") << "m mm" << morning << "3 03";
        // The short and long month names come out the same here, just as "ddd" and "dddd" give the
        // same weekday below.
        QTest::newRow("month names") << "mmm mmmm" << evening << "十一月 十一月";
        QTest::newRow("days and weekday") << "d dd ddd dddd" << morning << "1 01 星期日 星期日";
        QTest::newRow("short and long date") << "ddddd|dddddd" << evening << "2026-11-23|2026年11月23日";
        QTest::newRow("m after h is the minute") << "h:m hh:mm" << morning << "9:5 09:05";
        QTest::newRow("upper-case M after H too") << "HH:MM" << morning << "09:05";
        QTest::newRow("m after a quoted text still after h") << "h\"点\"m\"分\"" << morning << "9点5分";
        // A day letter between the hour and "m" ends the minute reading: 09 is the hour, 1 the
        // day, 3 the month.
        QTest::newRow("m after the day is the month again") << "hh d m" << morning << "09 1 3";
        QTest::newRow("n and s") << "nn:ss n s" << morning << "05:07 5 7";
        QTest::newRow("24-hour clock without a marker") << "hh" << evening << "21";
        QTest::newRow("am/pm keeps the letters written") << "h:nn am/pm" << evening << "9:45 pm";
        QTest::newRow("AM/PM upper") << "h AM/PM" << morning << "9 AM";
        QTest::newRow("a/p") << "h a/p" << evening << "9 p";
        QTest::newRow("ampm in Chinese") << "ampm h" << evening << "下午 9";
        QTest::newRow("midnight on the 12-hour clock") << "h ampm" << midnight << "12 上午";
        // Only unquoted markers count: the quoted am/pm is copied as text, and the hour stays on
        // the 24-hour clock at 21.
        QTest::newRow("marker in quotes does not switch the clock") << "hh\" am/pm\"" << evening << "21 am/pm";
        QTest::newRow("separators") << "yyyy/mm/dd" << morning << "2026-03-01";
        QTest::newRow("quoted letters stay as written") << "yyyy'y'\"d\"" << morning << "2026yd";
        // With no closing quote, the rest of the pattern is literal, so the trailing "m" is not
        // the month.
        QTest::newRow("unclosed quote runs to the end") << "yyyy\"年m" << morning << "2026年m";
        QTest::newRow("other characters pass") << "yyyy年m月d日" << morning << "2026年3月1日";
    }
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        QCOMPARE(DateTimePattern::format(pattern, moment), expected);
    }
};

KELVRAY_TEST_GUILESS_MAIN(TestDateTimePattern)
#include "tst_DateTimePattern.moc"
