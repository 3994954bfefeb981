#include "AmountField.h"

#include "Common.h"
#include "DbConversions.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>

namespace {
// Ten-thousandths of the largest amount: fifteen nines, what a double holds exactly.
constexpr double LargestUnits = 999999999999999.0;
// The field whose emptied text is being replaced by its zero text.
const QLineEdit* tidiedField = nullptr;
} // namespace

namespace AmountField {

void attach(QLineEdit* edit, const QString& zeroText)
{
    // What is typed is checked when it is read: two points are refused then.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    // Only once the user has left the field: an emptied field shows its zero.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, zeroText] {
        if (edit->text().trimmed().isEmpty() && edit->text() != zeroText) {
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
    return std::isfinite(amount) && std::round(std::fabs(amount) * 10000.0) <= LargestUnits;
}

Reading read(const QString& text, double* amount)
{
    const QString t = text.trimmed();
    double value = 0;
    if (!t.isEmpty() && !DbConversions::parseNumber(t, &value))
        return Reading::NotANumber;
    if (!fits(value))
        return Reading::TooLarge;
    if (amount)
        *amount = DbConversions::roundCurrency(value);
    return Reading::Amount;
}

QString tooLargeText(const QString& label)
{
    return QStringLiteral("“%1”超出了可以准确保存的范围：金额必须在 -99999999999.9999 和 99999999999.9999 之间，"
                          "请输入正确的金额并重试......")
        .arg(label);
}

bool readForSave(QLineEdit* edit, const QString& label, double* amount)
{
    switch (read(edit->text(), amount)) {
    case Reading::Amount:
        return true;
    case Reading::NotANumber:
        ShowInfoMessage(QStringLiteral("“%1”必须是一个数字，请输入正确的金额并重试......").arg(label));
        break;
    case Reading::TooLarge:
        ShowInfoMessage(tooLargeText(label));
        break;
    }
    edit->setFocus();
    return false;
}

QString storedText(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace AmountField
