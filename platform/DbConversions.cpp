/*
 * Converts values between the program's texts and SQLite column storage, by a column kind chosen
 * from the column's declared type. textToStorage turns bound text into the value to store, using
 * parseWholeNumber, parseNumber with roundCurrency, MoneyAmount's reader, or the date parsers with
 * canonicalDateTime. storageToText runs the other way: integers as decimals, reals through
 * formatNumber, yes/no values as "True"/"False", and dates trimmed to the day at midnight. Dates
 * are kept as "yyyy-MM-dd HH:mm:ss" text, and a time given alone is placed on the zero date. Apart
 * from the compiled regular expressions held in statics, the functions share no state.
 */
#include "DbConversions.h"

#include "MoneyAmount.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace DbConversions {

ColumnKind kindFromDeclaredType(const QString& declaredType)
{
    // Asked for every column of every result read: compared in place, without upper-case copies.
    const QStringView t = QStringView(declaredType).trimmed();
    const auto starts = [t](const char16_t* prefix) { return t.startsWith(QStringView(prefix), Qt::CaseInsensitive); };
    const auto holds = [t](const char16_t* part) { return t.contains(QStringView(part), Qt::CaseInsensitive); };
    if (t.isEmpty())
        return ColumnKind::Unknown;
    // The tests run top to bottom and the first match wins, so their order decides the kind:
    // "TIMESTAMP" is caught by the "TIME" prefix, and "BIGINT" or "SMALLINT" reach the Integer
    // test only because "INT" is searched anywhere in the text.
    if (starts(u"BOOL") || starts(u"BIT") || starts(u"YESNO"))
        return ColumnKind::Boolean;
    if (starts(u"DATE") || starts(u"TIME"))
        return ColumnKind::DateTime;
    // Must come before the Number test, which would also take any "DECIMAL..." type; a plain
    // "DECIMAL(18,4)" has no "TEXT" and so becomes Number.
    if (starts(u"DECIMAL") && holds(u"TEXT"))
        return ColumnKind::Decimal;
    if (starts(u"CURRENCY") || starts(u"NUMBER") || starts(u"REAL") || starts(u"DOUBLE") || starts(u"FLOAT")
        || starts(u"NUMERIC") || starts(u"DECIMAL") || starts(u"MONEY"))
        return ColumnKind::Number;
    if (holds(u"INT") || starts(u"COUNTER") || starts(u"AUTOINCREMENT"))
        return ColumnKind::Integer;
    if (holds(u"CHAR") || holds(u"TEXT") || holds(u"CLOB") || starts(u"MEMO"))
        return ColumnKind::Text;
    return ColumnKind::Unknown;
}

// Must agree with zeroDateTime: canonicalDateTime(zeroDateTime()) yields this same text.
QString zeroDateTimeText()
{
    return QStringLiteral("1899-12-30 00:00:00");
}

QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0));
}

QString canonicalDateTime(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    // Only years 1 to 9999 fit the fixed four-digit slots; other years, or an invalid date or
    // time, go through the arg formatting below, which pads but does not cut, so its text need not
    // be 19 characters.
    if (d.isValid() && t.isValid() && d.year() >= 1 && d.year() <= 9999) {
        // Written digit by digit: every timestamp of every save passes here.
        char16_t text[19];
        // Writes the last `digits` decimal digits of value from right to left, zero-padded: put(5,
        // 3, 2) writes '0' at 5 and '3' at 6.
        const auto put = [&text](int at, int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                text[at + i] = char16_t(u'0' + value % 10);
        };
        put(0, d.year(), 4);
        text[4] = u'-';
        put(5, d.month(), 2);
        text[7] = u'-';
        put(8, d.day(), 2);
        text[10] = u' ';
        put(11, t.hour(), 2);
        text[13] = u':';
        put(14, t.minute(), 2);
        text[16] = u':';
        put(17, t.second(), 2);
        // QChar has the same layout as char16_t, so the buffer is read as 19 QChars.
        return QString(reinterpret_cast<const QChar*>(text), 19);
    }
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString canonicalDate(const QDate& date)
{
    // The first ten characters are the date part of the canonical text.
    return canonicalDateTime(QDateTime(date, QTime(0, 0))).left(10);
}

bool parseDateTime(const QString& text, QDateTime* out)
{
    // The separators may be any of '-', '/' or '.', even mixed. The time may follow blanks or a
    // 'T', seconds are optional, and fractional seconds are matched but dropped.
    static const QRegularExpression dateRe(QStringLiteral(
        R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?$)"));
    static const QRegularExpression timeRe(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)"));
    const QString s = text.trimmed();
    QDate date;
    int h = 0, m = 0, sec = 0;
    if (auto dm = dateRe.match(s); dm.hasMatch()) {
        date = QDate(dm.captured(1).toInt(), dm.captured(2).toInt(), dm.captured(3).toInt());
        // With no time part, the result is midnight of that day.
        if (dm.capturedLength(4) > 0) {
            h = dm.captured(4).toInt();
            m = dm.captured(5).toInt();
            sec = dm.capturedLength(6) > 0 ? dm.captured(6).toInt() : 0;
        }
    } else if (auto tm = timeRe.match(s); tm.hasMatch()) {
        date = zeroDateTime().date();
        h = tm.captured(1).toInt();
        m = tm.captured(2).toInt();
        sec = tm.capturedLength(3) > 0 ? tm.captured(3).toInt() : 0;
    } else {
        return false;
    }
    // QDate and QTime reject out-of-range parts, such as month 13 or hour 25, so such text answers
    // false and *out is left untouched.
    const QTime time(h, m, sec);
    if (!date.isValid() || !time.isValid())
        return false;
    *out = QDateTime(date, time);
    return true;
}

QString formatNumber(double value)
{
    // -0.0 also compares equal to 0.0, so it answers "0" as well.
    if (value == 0.0)
        return QStringLiteral("0");
    // 'g' with precision 15 writes an exponent when the decimal exponent is below -4 or at least
    // 15. Below 1e15, only values under 1e-4 in magnitude reach the branch below: 0.00001234 gives
    // "1.234e-05" here and ends as "0.00001234".
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e')) && std::fabs(value) < 1e15) {
        // Small or mid-sized values that 'g' writes with an exponent: write them out in full.
        s = QString::number(value, 'f', 15);
        const int dot = s.indexOf(QLatin1Char('.'));
        // keep at most 15 significant digits
        int significant = 0;
        int cut = s.size();
        bool started = false;
        // Counts digits from the first nonzero one and cuts after the fifteenth. The digits past
        // it are dropped, not rounded.
        for (int i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (!c.isDigit())
                continue;
            if (c != QLatin1Char('0'))
                started = true;
            if (started && ++significant == 15) {
                cut = i + 1;
                break;
            }
        }
        if (dot >= 0 && cut > dot)
            s.truncate(cut);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A value too small for 15 decimals, such as -1e-20, becomes "-0.000000000000000". After
        // the zeros and the dot are chopped that is "-0", which is written as "0".
        if (s == QLatin1String("-0") || s.isEmpty())
            s = QStringLiteral("0");
    }
    return s;
}

bool parseNumber(const QString& text, double* out)
{
    static const QRegularExpression numRe(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString s = text.trimmed();
    if (!numRe.match(s).hasMatch())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // An exponent too large for a double, such as "1e400", is refused here.
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

double roundCurrency(double value)
{
    // By the money rule on the decimal the value stands for, so a half rounds up whatever its
    // binary form (0.00015 is 0.0002, where 0.00015 x 10000 in doubles gives 1.4999...).
    MoneyAmount::Units units = 0;
    if (MoneyAmount::fromDouble(value, &units) == MoneyAmount::Reading::Amount)
        return MoneyAmount::toDouble(units);
    // Beyond the amounts a double holds to the ten-thousandth: as near as it gets.
    static const double scale = std::pow(10.0, CurrencyDecimals);
    return std::round(value * scale) / scale;
}

bool parseWholeNumber(const QString& text, qint64* out)
{
    // An optional sign and ASCII digits, blanks around them allowed; every key bound as text
    // passes here, so no regular expression.
    const QStringView s = QStringView(text).trimmed();
    // Skips one leading sign. An empty text or a lone sign leaves nothing to read and fails at the
    // next test.
    qsizetype i = !s.isEmpty() && (s.front() == u'+' || s.front() == u'-') ? 1 : 0;
    if (i >= s.size())
        return false;
    // The digit check leaves only the range to toLongLong: "99999999999999999999" passes it but
    // overflows, so ok is false.
    for (; i < s.size(); ++i)
        if (s.at(i) < u'0' || s.at(i) > u'9')
            return false;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok)
        return false;
    *out = v;
    return true;
}

namespace {

// "yyyy-MM-dd HH:mm:ss" of a real day and time of day.
bool isCanonicalDateTime(const QString& text)
{
    // The fixed positions need exactly 19 characters. Each part's digits are accumulated in
    // parts[], and the separator after each part is checked in place.
    if (text.size() != 19)
        return false;
    int parts[6] = {};
    static constexpr int starts[6] = {0, 5, 8, 11, 14, 17};
    static constexpr int lengths[6] = {4, 2, 2, 2, 2, 2};
    static constexpr char16_t separators[5] = {u'-', u'-', u' ', u':', u':'};
    for (int p = 0; p < 6; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
        if (p < 5 && text.at(starts[p] + lengths[p]).unicode() != separators[p])
            return false;
    }
    // Catches well-formed but impossible values, such as day 30 of month 2 or hour 24.
    return QDate::isValid(parts[0], parts[1], parts[2]) && QTime::isValid(parts[3], parts[4], parts[5]);
}

} // namespace

bool textToStorage(ColumnKind kind, const QString& text, QVariant* out, QString* error)
{
    // Text and unknown columns keep the text exactly as given, untrimmed, and "<NULL>" or an empty
    // text stays text.
    if (kind == ColumnKind::Text || kind == ColumnKind::Unknown) {
        *out = text;
        return true;
    }
    const QString s = text.trimmed();
    if (s.isEmpty() || text == QLatin1String("<NULL>")) {
        *out = QVariant();
        return true;
    }
    switch (kind) {
    case ColumnKind::Integer: {
        qint64 v = 0;
        // Only a sign and digits pass: "+7" is stored as 7, and "12.0" is refused.
        if (!parseWholeNumber(s, &v)) {
            *error = QStringLiteral("“%1”不是整数").arg(text);
            return false;
        }
        *out = v;
        return true;
    }
    case ColumnKind::Number: {
        double v = 0;
        if (!parseNumber(s, &v)) {
            *error = QStringLiteral("“%1”不是有效的数字").arg(text);
            return false;
        }
        *out = roundCurrency(v);
        return true;
    }
    case ColumnKind::Decimal: {
        MoneyAmount::Units units = 0;
        // An amount is stored as MoneyAmount's plain text, so the column keeps the exact decimal.
        // NotANumber leaves the switch and gets the message below.
        switch (MoneyAmount::read(s, &units, MoneyAmount::LargestTotalUnits)) {
        case MoneyAmount::Reading::Amount:
            *out = MoneyAmount::plainText(units);
            return true;
        case MoneyAmount::Reading::TooLarge:
            *error = QStringLiteral("“%1”超出了可以准确保存的范围").arg(text);
            return false;
        case MoneyAmount::Reading::NotANumber:
            break;
        }
        *error = QStringLiteral("“%1”不是有效的数字").arg(text);
        return false;
    }
    case ColumnKind::Boolean: {
        const QString l = s.toLower();
        // Compared in lower case, so "TRUE" and "False" pass. Any other word, such as "yes", is
        // refused.
        if (l == QLatin1String("true") || l == QLatin1String("-1") || l == QLatin1String("1")) {
            *out = qint64(1);
            return true;
        }
        if (l == QLatin1String("false") || l == QLatin1String("0")) {
            *out = qint64(0);
            return true;
        }
        *error = QStringLiteral("“%1”不是有效的是/否值").arg(text);
        return false;
    }
    case ColumnKind::DateTime: {
        // The form it is stored in goes in as it is: what the program writes itself, and every
        // date a copy of many rows carries, without a round through the local clock.
        if (isCanonicalDateTime(s)) {
            *out = s;
            return true;
        }
        // Any other form parseDateTime accepts is rewritten canonically: slashes become dashes,
        // one-digit parts are zero-padded, and missing seconds become ":00".
        QDateTime dt;
        if (!parseDateTime(s, &dt)) {
            *error = QStringLiteral("“%1”不是有效的日期时间").arg(text);
            return false;
        }
        *out = canonicalDateTime(dt);
        return true;
    }
    // Both kinds already returned at the top; they are listed so the switch names every kind.
    case ColumnKind::Text:
    case ColumnKind::Unknown:
        break;
    }
    *out = text;
    return true;
}

QString storageToText(ColumnKind kind, const QVariant& stored)
{
    // NULL reads back as an empty text in every kind.
    if (!stored.isValid() || stored.isNull())
        return {};
    const int type = stored.typeId();
    const bool isInt = type == QMetaType::LongLong || type == QMetaType::Int;
    const bool isReal = type == QMetaType::Double;
    switch (kind) {
    case ColumnKind::Boolean:
        // Any nonzero number is "True", so a stored -1 reads "True". Text in a yes/no column falls
        // through to the generic forms below.
        if (isInt || isReal)
            return stored.toDouble() != 0.0 ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case ColumnKind::DateTime:
        // Only text is read as a date. A number stored in a date column falls through to the
        // numeric forms.
        if (type == QMetaType::QString) {
            // What the data layer writes itself reads back as written, a midnight as the date
            // alone; checked in place, since an export reads two of them for every record.
            const QString text = stored.toString();
            if (isCanonicalDateTime(text))
                return text.endsWith(QLatin1String(" 00:00:00")) ? text.left(10) : text;
            QDateTime dt;
            // Text that is not canonical is reparsed and written canonically. If it does not
            // parse, it is returned unchanged by the last line.
            if (parseDateTime(stored.toString(), &dt)) {
                const QString full = canonicalDateTime(dt);
                return dt.time() == QTime(0, 0, 0) ? full.left(10) : full;
            }
        }
        break;
    case ColumnKind::Number:
    case ColumnKind::Decimal:
    case ColumnKind::Integer:
    case ColumnKind::Text:
    case ColumnKind::Unknown:
        break;
    }
    // Every kind ends here unless handled above. A decimal column's text is therefore returned as
    // stored, and a blob is decoded as UTF-8.
    if (isInt)
        return QString::number(stored.toLongLong());
    if (isReal)
        return formatNumber(stored.toDouble());
    if (type == QMetaType::QByteArray)
        return QString::fromUtf8(stored.toByteArray());
    return stored.toString();
}

} // namespace DbConversions
