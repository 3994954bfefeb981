/*
 * Turns a pattern in the notation described in DateTimePattern.h into text for one moment.
 * format() makes a Formatter, and its append() walks the pattern once from left to right. It
 * groups each run of one letter and writes numbers, names or expanded standard formats into a
 * single output string, which result() then returns. The standard formats are expanded by calling
 * append() again one level deeper, writing to the same output.
 */
#include "DateTimePattern.h"

#include <QStringList>

namespace DateTimePattern {

namespace {

// The Chinese (PRC) names and formats the patterns were written against.
const QStringList MonthNames = {
    QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
    QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
    QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
// Sunday first.
const QStringList DayNames = {
    QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
    QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")};
// These standard formats are patterns themselves, fed back through append(). Their / prints as the
// date separator, so 2024-03-05 gives 2024-3-5, and their m reads as month because no hour comes
// before it.
const QString ShortDateFormat = QStringLiteral("yyyy/m/d");
const QString LongDateFormat = QStringLiteral("yyyy'年'm'月'd'日'");
const QString ShortTimeFormat = QStringLiteral("h:mm");
const QString LongTimeFormat = QStringLiteral("h:mm:ss");
const QChar DateSeparator = QLatin1Char('-');
const QChar TimeSeparator = QLatin1Char(':');
const QString AmText = QStringLiteral("上午");
const QString PmText = QStringLiteral("下午");

class Formatter {
public:
    explicit Formatter(const QDateTime& moment) : m_date(moment.date()), m_time(moment.time()) {}

    // level counts nesting through the standard formats. A call at level 2 or deeper writes
    // nothing, so a format can be expanded inside the pattern, but a format inside that format is
    // not.
    void append(const QString& f, int level = 0)
    {
        if (level > 1)
            return;
        // lastToken is the last letter seen; separators and quoted text don't count. use12Hour,
        // once a marker sets it, stays set for every later hour in this call.
        QChar lastToken = QLatin1Char(' ');
        bool use12Hour = false;
        int i = 0;
        while (i < f.size()) {
            const QChar starter = f.at(i++);
            QChar token = starter.toUpper();
            const bool letter = token >= QLatin1Char('A') && token <= QLatin1Char('Z');
            if (letter) {
                // In yyyy/m/d h:m the first m is the month, because the last letter was y. The
                // second m becomes N, the minute, because the last letter was h.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            // The run of identical characters that starts here (letter case counts).
            auto count = [&]() {
                int n = 1;
                while (i < f.size() && f.at(i) == starter) {
                    ++i;
                    ++n;
                }
                return n;
            };
            // Letters switch on their upper-case form, other ASCII characters on themselves, and
            // anything beyond ASCII on 0. That falls to default and is copied as written.
            switch (letter ? token.toLatin1() : (starter.unicode() < 128 ? starter.toLatin1() : 0)) {
            case 'Y': {
                const int n = count();
                // A run of two letters or fewer gives the year modulo 100 on two digits (2005 ->
                // 05); three or more give all four digits.
                number(n <= 2 ? m_date.year() % 100 : m_date.year(), n <= 2 ? 2 : 4);
                break;
            }
            case 'M': {
                const int n = count();
                if (n <= 2)
                    number(m_date.month(), n);
                else
                    m_out += MonthNames.value(m_date.month() - 1);
                break;
            }
            case 'D': {
                const int n = count();
                if (n <= 2)
                    number(m_date.day(), n);
                else if (n <= 4)
                    m_out += DayNames.value(m_date.dayOfWeek() % 7);
                else
                    append(n == 5 ? ShortDateFormat : LongDateFormat, level + 1);
                break;
            }
            case 'H': {
                const int n = count();
                // A 12-hour clock when the next marker ahead (before another hour, outside quotes)
                // is am/pm, a/p or ampm.
                bool quoted = false;
                // An a that begins aaa (a weekday) also ends the scan, without switching the
                // clock. Either quote character toggles quoting, whether or not it matches the one
                // that opened it.
                for (int p = i; p < f.size(); ++p) {
                    const QChar c = f.at(p);
                    if ((c == QLatin1Char('a') || c == QLatin1Char('A')) && !quoted) {
                        const QString rest = f.mid(p);
                        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)
                            || rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)
                            || rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive))
                            use12Hour = true;
                        break;
                    }
                    if (c == QLatin1Char('h') || c == QLatin1Char('H'))
                        break;
                    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                        quoted = !quoted;
                }
                int hour = m_time.hour();
                if (use12Hour)
                    hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                number(hour, qMin(n, 2));
                break;
            }
            case 'N':
                number(m_time.minute(), qMin(count(), 2));
                break;
            case 'S':
                number(m_time.second(), qMin(count(), 2));
                break;
            case 'Z':
                number(m_time.msec(), qMin(count(), 3));
                break;
            case 'T':
                append(count() == 1 ? ShortTimeFormat : LongTimeFormat, level + 1);
                break;
            case 'C':
                // The length of the run of c does not matter. The time is added unless it is
                // exactly midnight to the second, giving 2024-3-5 or 2024-3-5 9:07:00.
                count();
                append(ShortDateFormat, level + 1);
                if (m_time.hour() || m_time.minute() || m_time.second()) {
                    m_out += QLatin1Char(' ');
                    append(LongTimeFormat, level + 1);
                }
                break;
            case 'A': {
                // rest starts at the a itself, since i is already past it. That is why each marker
                // skips one character fewer than its length: am/pm is 5 long, so i += 4.
                const QString rest = f.mid(i - 1);
                const bool pm = m_time.hour() >= 12;
                if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                    // The pattern's own letters are copied: characters 0-1 before noon and 3-4
                    // after it, so AM/PM gives AM or PM.
                    m_out += rest.mid(pm ? 3 : 0, 2);
                    i += 4;
                    use12Hour = true;
                } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                    m_out += rest.mid(pm ? 2 : 0, 1);
                    i += 2;
                    use12Hour = true;
                } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                    m_out += pm ? PmText : AmText;
                    i += 3;
                    use12Hour = true;
                } else if (rest.startsWith(QLatin1String("aaaa"), Qt::CaseInsensitive)
                           || rest.startsWith(QLatin1String("aaa"), Qt::CaseInsensitive)) {
                    m_out += DayNames.value(m_date.dayOfWeek() % 7);
                    i += rest.startsWith(QLatin1String("aaaa"), Qt::CaseInsensitive) ? 3 : 2;
                } else {
                    m_out += starter;
                }
                break;
            }
            case '/':
                m_out += DateSeparator;
                break;
            case ':':
                m_out += TimeSeparator;
                break;
            case '\'':
            case '"': {
                // Quoted text has no escape, so '' writes nothing, and an unclosed quote copies
                // the rest of the pattern.
                const int end = f.indexOf(starter, i);
                const int stop = end < 0 ? int(f.size()) : end;
                m_out += f.mid(i, stop - i);
                i = end < 0 ? stop : end + 1;
                break;
            }
            default:
                m_out += starter;
                break;
            }
        }
    }

    QString result() const { return m_out; }

private:
    void number(int value, int digits)
    {
        // rightJustified pads but never truncates, so digits is a minimum: number(123, 2) writes
        // 123.
        m_out += QString::number(value).rightJustified(digits, QLatin1Char('0'));
    }

    QDate m_date;
    QTime m_time;
    QString m_out;
};

} // namespace

QString format(const QString& pattern, const QDateTime& moment)
{
    Formatter f(moment);
    f.append(pattern);
    return f.result();
}

} // namespace DateTimePattern
