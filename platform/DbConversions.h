#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// How values travel between the program's texts and the database's columns. The kind of a column
// comes from its declared type; bound text is converted by it, so a value the column cannot take
// fails the statement, and values read back have one text form per kind.
// Decimal: an amount of money of any size (a running balance, which sums amounts), kept exactly as
// its decimal text; declared "DECIMAL TEXT", which gives the column SQLite's text affinity, so the
// engine never turns it into a double.
enum class ColumnKind { Unknown, Integer, Text, DateTime, Boolean, Number, Decimal };

namespace DbConversions {

ColumnKind kindFromDeclaredType(const QString& declaredType);

// The date/time value 0 of the old engine, which the program still writes for "no time".
QString zeroDateTimeText();               // "1899-12-30 00:00:00"
QDateTime zeroDateTime();

// Stored form of a date/time: "yyyy-MM-dd HH:mm:ss".
QString canonicalDateTime(const QDateTime& moment);
QString canonicalDate(const QDate& date);  // "yyyy-MM-dd", for comparisons with date(col)

// Accepts every date or date-time form the program writes: "yyyy-MM-dd[ HH:mm[:ss]]",
// "yyyy/M/d ...", ISO with "T", and a time alone ("HH:mm[:ss]", on the zero date).
bool parseDateTime(const QString& text, QDateTime* out);

// Numbers read back: shortest form, at most 15 significant digits, no exponent below 1e15.
QString formatNumber(double value);
// A decimal number in "C" form ("12.5", "-3", "1e3"); false for anything else.
bool parseNumber(const QString& text, double* out);
bool parseWholeNumber(const QString& text, qint64* out);

// Currency and number columns keep four decimals: every amount written is rounded to them, half
// away from zero on its decimal digits (MoneyAmount), so sums such as 0.1 + 0.2 store exactly what
// 0.3 stores and 0.00015 stores 0.0002. A statement that
// computes an amount in SQL rounds it with ROUND(expression, CurrencyDecimals).
constexpr int CurrencyDecimals = 4;
double roundCurrency(double value);

// Converts bound text for a column of the given kind. "<NULL>" and an empty text become NULL in
// every column but text columns. Answers false with a message when the column cannot take it. A
// decimal column takes an amount by the money rule up to MoneyAmount::LargestTotalUnits, written
// in its plain form ("12.5").
bool textToStorage(ColumnKind kind, const QString& text, QVariant* out, QString* error);

// The text form of a stored value: integers in decimal, yes/no as "True"/"False", dates as
// "yyyy-MM-dd" (with " HH:mm:ss" unless midnight), numbers by formatNumber, decimals as stored,
// NULL as "".
QString storageToText(ColumnKind kind, const QVariant& stored);

} // namespace DbConversions
