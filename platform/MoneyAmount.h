#pragma once

#include <QString>
#include <QStringView>

// Amounts of money by one rule, wherever an amount comes in (typed into a field, read from an
// import file, computed from others) and wherever it is shown.
//
// An amount is kept as whole ten-thousandths of a yuan, the four decimals the money columns keep.
// Every rounding works on the decimal digits, half away from zero, so a half is a half whatever
// its binary form: 0.045 shows as 0.05, where the double nearest to 0.045 (0.04499...) would
// give 0.04.
namespace MoneyAmount {

using Units = qint64;
inline constexpr Units UnitsPerYuan = 10000;
// The largest amount, in size, that a money column holds exactly: the column keeps a double,
// whose 15 significant digits hold every amount up to 99999999999.9999 to the ten-thousandth.
// It bounds one amount (an entry, a price), not a sum of them.
inline constexpr Units LargestUnits = 999999999999999;
// The largest sum, in size, kept exactly (in a column of decimal text, DECIMAL TEXT): 18 digits,
// so that a sum and any amount added to it still fit the 64 bits of Units.
inline constexpr Units LargestTotalUnits = 999999999999999999;

enum class Reading { Amount, NotANumber, TooLarge };

// Reads the text of an amount: blanks around it, an optional sign, digits with at most one point,
// an optional exponent ("200", "-12.5", ".5", "1e3"); an empty text is 0. The amount is rounded to
// four decimals; TooLarge when it is beyond `largest` in size (LargestTotalUnits for a sum).
Reading read(QStringView text, Units* units = nullptr, Units largest = LargestUnits);
// An amount computed as a double (a sum, a product), read from its shortest decimal form, which
// is the decimal the computation meant: 0.1 + 0.2 is 0.3.
Reading fromDouble(double value, Units* units = nullptr, Units largest = LargestUnits);

// The double a money column stores for the amount.
double toDouble(Units units);
// The plain decimal form the database reads back: "12.5", "-3", "0".
QString plainText(Units units);
// Rounded to cents: "12.50", "0.05", "-1.00".
QString centsText(Units units);
// Rounded to cents in the currency format of the user's locale: "¥1,234.50".
QString currencyText(Units units);

// "金额必须在 -99999999999.9999 和 99999999999.9999 之间", or from 0 for amounts that may not be
// negative: the range the refusals of an amount name.
QString rangeText(bool negativeAllowed);

} // namespace MoneyAmount
