/*
 * Ties money amounts typed into line edits to the MoneyAmount reading rules. attach sets a
 * validator, stores the field's sign as a property and tidies an emptied field when editing
 * finishes. readForSave later reads that property, parses through read and shows refusalText on
 * failure. tidiedField is shared state that lets puttingInOrder recognise the one rewrite the code
 * makes itself.
 */
#include "AmountField.h"

#include "Common.h"
#include "MoneyAmount.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
// The sign a field takes, kept on the field by attach for readForSave.
const char* const SignProperty = "kelvrayAmountSign";

// A field never passed to attach has no property and is read as Sign::Any.
AmountField::Sign signOf(const QLineEdit* edit)
{
    const QVariant sign = edit->property(SignProperty);
    return sign.isValid() ? AmountField::Sign(sign.toInt()) : AmountField::Sign::Any;
}

// The field whose emptied text is being replaced by its zero text.
const QLineEdit* tidiedField = nullptr;
} // namespace

namespace AmountField {

void attach(QLineEdit* edit, const QString& zeroText, Sign sign)
{
    // What is typed is checked when it is read: two points are refused then.
    const QString typed = sign == Sign::Any ? QStringLiteral("-?[0-9.]*") : QStringLiteral("[0-9.]*");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(typed), edit));
    edit->setProperty(SignProperty, int(sign));
    // Only once the user has left the field: an emptied field shows its zero.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, zeroText] {
        // With zeroText "0.00", a field left as "  " becomes "0.00". A field already showing
        // "0.00" is left alone, so no change is signalled.
        if (edit->text().trimmed().isEmpty() && edit->text() != zeroText) {
            // Set only for the duration of setText, so handlers of the resulting text change see
            // puttingInOrder true for this field and no other.
            tidiedField = edit;
            edit->setText(zeroText);
            tidiedField = nullptr;
        }
    });
}

bool puttingInOrder(const QLineEdit* edit)
{
    return edit && edit == tidiedField;
}

bool fits(double amount)
{
    return MoneyAmount::fromDouble(amount) == MoneyAmount::Reading::Amount;
}

Reading read(const QString& text, double* amount, Sign sign)
{
    MoneyAmount::Units units = 0;
    switch (MoneyAmount::read(text, &units)) {
    case MoneyAmount::Reading::NotANumber:
        return Reading::NotANumber;
    case MoneyAmount::Reading::TooLarge:
        return Reading::TooLarge;
    case MoneyAmount::Reading::Amount:
        break;
    }
    // The sign rule is checked only after the text has parsed as an amount. A text that fails to
    // parse reports NotANumber or TooLarge even when it carries a minus.
    if (units < 0 && sign == Sign::NotNegative)
        return Reading::Negative;
    if (amount)
        *amount = MoneyAmount::toDouble(units);
    return Reading::Amount;
}

QString tooLargeText(const QString& label, Sign sign)
{
    return QStringLiteral("“%1”超出了可以准确保存的范围：%2，请输入正确的金额并重试......")
        .arg(label, MoneyAmount::rangeText(sign == Sign::Any));
}

QString refusalText(Reading reading, const QString& label, Sign sign)
{
    switch (reading) {
    case Reading::Amount:
        break;
    case Reading::NotANumber:
        return QStringLiteral("“%1”必须是一个数字，请输入正确的金额并重试......").arg(label);
    case Reading::Negative:
        return QStringLiteral("“%1”不能是负数，请输入正确的金额并重试......").arg(label);
    case Reading::TooLarge:
        return tooLargeText(label, sign);
    }
    return {};
}

bool readForSave(QLineEdit* edit, const QString& label, double* amount)
{
    const Sign sign = signOf(edit);
    const Reading reading = read(edit->text(), amount, sign);
    if (reading == Reading::Amount)
        return true;
    ShowInfoMessage(refusalText(reading, label, sign));
    edit->setFocus();
    return false;
}

QString storedText(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace AmountField
