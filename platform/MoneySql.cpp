/*
 * Adds two money amounts inside SQL without going through doubles: MONEYADD reads each argument as
 * exact ten-thousandths, then returns the sum as plain decimal text. A NULL argument gives NULL,
 * an unreadable one an error, and a sum beyond the largest total gives SQLITE_TOOBIG, which
 * SumTooLarge recognises.
 */
#include "MoneySql.h"

#include "MoneyAmount.h"

#include <QString>

#include <sqlite3.h>

namespace MoneySql {

namespace {

bool amountOf(sqlite3_value* value, MoneyAmount::Units* units)
{
    using MoneyAmount::LargestTotalUnits;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 whole = sqlite3_value_int64(value);
        // The bound is the largest sum in whole yuan (99999999999999), so the multiplication below
        // never leaves the largest sum or overflows.
        if (whole > LargestTotalUnits / MoneyAmount::UnitsPerYuan || whole < -(LargestTotalUnits / MoneyAmount::UnitsPerYuan))
            return false;
        *units = whole * MoneyAmount::UnitsPerYuan;
        return true;
    }
    case SQLITE_FLOAT:
        return MoneyAmount::fromDouble(sqlite3_value_double(value), units, LargestTotalUnits) == MoneyAmount::Reading::Amount;
    case SQLITE_TEXT: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
        // Blank text is refused here, because MoneyAmount::read would take it as 0.
        return !text.trimmed().isEmpty()
               && MoneyAmount::read(text, units, LargestTotalUnits) == MoneyAmount::Reading::Amount;
    }
    default:
        return false;
    }
}

void moneyAdd(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    MoneyAmount::Units a = 0;
    MoneyAmount::Units b = 0;
    if (!amountOf(arguments[0], &a) || !amountOf(arguments[1], &b)) {
        sqlite3_result_error(context, "不是有效的金额", -1);
        return;
    }
    // Both are within the largest sum, so their sum fits the 64 bits.
    const MoneyAmount::Units sum = a + b;
    // Two amounts of 999999999999999999 give about 2e18, within 64 bits but beyond the largest
    // sum.
    if (sum > MoneyAmount::LargestTotalUnits || sum < -MoneyAmount::LargestTotalUnits) {
        sqlite3_result_error(context, "金额超出了可以准确保存的范围", -1);
        // Setting this code lets callers tell an oversized sum from an unreadable amount.
        sqlite3_result_error_code(context, SQLITE_TOOBIG);
        return;
    }
    const QByteArray text = MoneyAmount::plainText(sum).toUtf8();
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

bool install(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "MONEYADD", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                      moneyAdd, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

bool SumTooLarge(int resultCode)
{
    // Only the low byte is compared, so extended result codes built on SQLITE_TOOBIG match too.
    return (resultCode & 0xff) == SQLITE_TOOBIG;
}

} // namespace MoneySql
