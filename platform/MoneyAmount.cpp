#include "MoneyAmount.h"

#include <QLocale>

#include <cmath>

namespace MoneyAmount {

namespace {
// Exponents are counted up to here; beyond, the amount is too large or rounds to 0 all the same.
constexpr qint64 ExponentCap = 1000000;

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qint64 digitsOf(Units value)
{
    qint64 digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}
} // namespace

Reading read(QStringView text, Units* units, Units largest)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty()) {
        if (units)
            *units = 0;
        return Reading::Amount;
    }
    qsizetype i = 0;
    const bool negative = t.front() == u'-';
    if (t.front() == u'-' || t.front() == u'+')
        ++i;

    // The mantissa's digits without the point, and how many of them stand before it.
    QString digits;
    qint64 wholeDigits = 0;
    bool point = false;
    for (; i < t.size() && (asciiDigit(t.at(i)) || (t.at(i) == u'.' && !point)); ++i) {
        if (t.at(i) == u'.') {
            point = true;
            continue;
        }
        digits += t.at(i);
        if (!point)
            ++wholeDigits;
    }
    if (digits.isEmpty())
        return Reading::NotANumber;
    qint64 exponent = 0;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ++i;
        const bool down = i < t.size() && t.at(i) == u'-';
        if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
            ++i;
        if (i >= t.size() || !asciiDigit(t.at(i)))
            return Reading::NotANumber;
        for (; i < t.size() && asciiDigit(t.at(i)); ++i)
            exponent = qMin(ExponentCap, exponent * 10 + (t.at(i).unicode() - u'0'));
        if (down)
            exponent = -exponent;
    }
    if (i != t.size())
        return Reading::NotANumber;

    // The amount is 0.digits x 10^(wholeDigits + exponent) once the leading zeros are gone; its
    // whole ten-thousandths are the first `kept` digits, the next one rounds them.
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == u'0')
        ++first;
    Units magnitude = 0;
    if (first < digits.size()) {
        const QStringView significant = QStringView(digits).mid(first);
        const qint64 kept = wholeDigits - first + exponent + 4;
        // An amount whose whole ten-thousandths need more digits than the largest is too large.
        if (kept > digitsOf(largest))
            return Reading::TooLarge;
        for (qint64 d = 0; d < kept; ++d)
            magnitude = magnitude * 10 + (d < significant.size() ? significant.at(d).unicode() - u'0' : 0);
        if (kept >= 0 && kept < significant.size() && significant.at(kept) >= u'5')
            ++magnitude;
        if (magnitude > largest)
            return Reading::TooLarge;
    }
    if (units)
        *units = negative ? -magnitude : magnitude;
    return Reading::Amount;
}

Reading fromDouble(double value, Units* units, Units largest)
{
    if (!std::isfinite(value))
        return Reading::NotANumber;
    return read(QString::number(value, 'g', QLocale::FloatingPointShortest), units, largest);
}

double toDouble(Units units)
{
    return double(units) / double(UnitsPerYuan);
}

QString plainText(Units units)
{
    const Units size = units < 0 ? -units : units;
    QString text = QString::number(size / UnitsPerYuan);
    if (const Units fraction = size % UnitsPerYuan) {
        QString decimals = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return units < 0 ? QLatin1Char('-') + text : text;
}

namespace {
// Whole cents, half away from zero.
qint64 centsOf(Units units)
{
    const qint64 cents = ((units < 0 ? -units : units) + 50) / 100;
    return units < 0 ? -cents : cents;
}
} // namespace

QString centsText(Units units)
{
    const qint64 cents = centsOf(units);
    const qint64 size = cents < 0 ? -cents : cents;
    return QString::asprintf("%s%lld.%02lld", cents < 0 ? "-" : "", size / 100, size % 100);
}

QString currencyText(Units units)
{
    // The whole cents are exact; the double nearest to them lies far from any half a cent, so the
    // locale's own two-decimal form writes them as they are.
    return QLocale().toCurrencyString(double(centsOf(units)) / 100.0, QString(), 2);
}

QString rangeText(bool negativeAllowed)
{
    const QString largest = plainText(LargestUnits);
    return QStringLiteral("金额必须在 %1 和 %2 之间").arg(negativeAllowed ? QLatin1Char('-') + largest : QStringLiteral("0"), largest);
}

} // namespace MoneyAmount
