#pragma once

#include <QString>

class QLineEdit;

// An amount of money typed into a line edit: a contract's amount, a payment, a price.
//
// - The field never rewrites its text while the user types in it: an emptied field stays empty
//   (a field refilled with "0.00" at once would turn the 200 typed next into 0.00200). The text
//   is put in order when the user leaves the field: an empty one shows its zero text.
// - An empty field reads as 0.
// - The amount is read by the money rule (MoneyAmount): rounded to four decimals on its decimal
//   digits, and refused with a message that says so beyond what the money columns hold exactly
//   (99999999999.9999 in size).
// - A field takes a minus sign only where a negative amount means something (a payment taken
//   back); the others refuse a negative amount that reaches them otherwise with their own message.
namespace AmountField {

// The largest amount, in size, that the money columns hold exactly: 99999999999.9999.
inline constexpr double Largest = 99999999999.9999;

enum class Sign { NotNegative, Any };

// Typing gives digits and decimal points, and a leading minus sign where sign is Any; leaving the
// field empty shows zeroText there. An empty zeroText leaves an emptied field empty.
void attach(QLineEdit* edit, const QString& zeroText = QStringLiteral("0.00"), Sign sign = Sign::NotNegative);

enum class Reading { Amount, NotANumber, TooLarge, Negative };
// The amount a text stands for (trimmed; empty is 0), rounded to the currency's four decimals.
// Negative only where sign is NotNegative.
Reading read(const QString& text, double* amount = nullptr, Sign sign = Sign::Any);
// Whether an amount computed from others (a sum) is one the money columns hold exactly.
bool fits(double amount);

// "“label”超出了可以准确保存的范围：金额必须在 ... 之间…": the refusal of an amount that does not
// fit, with the range of the amounts the field takes.
QString tooLargeText(const QString& label, Sign sign = Sign::Any);

// The refusal of a reading other than Amount: "“label”必须是一个数字…" for a text that is no
// number, "“label”不能是负数…" for a negative amount, tooLargeText for one too large.
QString refusalText(Reading reading, const QString& label, Sign sign);

// Reads the edit's amount for a save, by the sign it was attached with; a refusal shows its
// refusalText, the field then has the focus and the answer is false.
bool readForSave(QLineEdit* edit, const QString& label, double* amount = nullptr);

// The text to store for the edit: its trimmed text, "0" when empty.
QString storedText(const QLineEdit* edit);

// True while the field shows its zero text in place of an emptied one (the user left it): the
// amount is the same, so a window that counts changes of the text does not count this one.
bool puttingInOrder(const QLineEdit* edit);

} // namespace AmountField
