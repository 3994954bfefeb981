#pragma once

struct sqlite3;

// Money in statements: sums that the engine's doubles would round.
//
// MONEYADD(a, b) adds two amounts exactly by the money rule (MoneyAmount): each a number or a
// decimal text, read to the ten-thousandth; the sum is the decimal text of its plain form
// ("12.5"), which a column of decimal text (DECIMAL TEXT) keeps as it is. NULL when either is
// NULL; the statement fails when either is no amount or the sum is beyond
// MoneyAmount::LargestTotalUnits (SumTooLarge() tells that one by its result code). It moves a
// running balance by an amount without the error a double adds from about 16 digits on.
namespace MoneySql {

// Registers MONEYADD on a connection.
bool install(sqlite3* db);

// Whether a statement's result code (DbQuery::lastErrorCode) says a MONEYADD sum was beyond the
// largest, rather than another failure.
bool SumTooLarge(int resultCode);

} // namespace MoneySql
