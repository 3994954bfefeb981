#pragma once

#include <QString>

class QLineEdit;

// An amount of money typed into a line edit: a contract's amount, a payment, a price.
//
// - The field never rewrites its text while the user types in it: an emptied field stays empty
//   (a field refilled with "0.00" at once would turn the 200 typed next into 0.00200). The text
//   is put in order when the user leaves the field: an empty one shows its zero text.
// - An empty field reads as 0.
// - Money columns keep four decimals in a double, whose 15 significant digits hold every amount
//   below a hundred thousand million to the ten-thousandth exactly; larger amounts would be stored
//   rounded (99999999999999999999 becomes 1e+20) and are refused with a message that says so.
namespace AmountField {

// The largest amount, in size, that the money columns hold exactly: 99999999999.9999.
inline constexpr double Largest = 99999999999.9999;

// Typing gives digits and decimal points; leaving the field empty shows zeroText there. An empty
// zeroText leaves an emptied field empty.
void attach(QLineEdit* edit, const QString& zeroText = QStringLiteral("0.00"));

enum class Reading { Amount, NotANumber, TooLarge };
// The amount a text stands for (trimmed; empty is 0), rounded to the currency's four decimals.
Reading read(const QString& text, double* amount = nullptr);
// Whether an amount computed from others (a sum) is one the money columns hold exactly.
bool fits(double amount);

// "“label”超出了可以准确保存的范围…": the refusal of an amount that does not fit.
QString tooLargeText(const QString& label);

// Reads the edit's amount for a save. A text that is no number is refused with
// "“label”必须是一个数字…", an amount too large with tooLargeText; the field then has the focus and
// the answer is false.
bool readForSave(QLineEdit* edit, const QString& label, double* amount = nullptr);

// The text to store for the edit: its trimmed text, "0" when empty.
QString storedText(const QLineEdit* edit);

// True while the field shows its zero text in place of an emptied one (the user left it): the
// amount is the same, so a window that counts changes of the text does not count this one.
bool puttingInOrder(const QLineEdit* edit);

} // namespace AmountField
