#pragma once

#include "MoneyAmount.h"

#include <QDateTime>
#include <QString>

class DbConnection;

// The cash journal's data: amounts kept exact, views by period and the running balance.
//
// Entries are ordered by their date-time and, among entries of one date-time, by key. The balance
// of an entry is the balance of the entry before it in that order plus its own amount (income, or
// minus the expense); every write that changes an amount moves the balances of all later entries
// by the change, in the same transaction, so the chain never stays half updated.
namespace CashJournal {

// Amounts in ten-thousandths of a yuan, the scale the database keeps, so sums are exact.
using Money = MoneyAmount::Units;
constexpr Money MoneyScale = MoneyAmount::UnitsPerYuan;

// An amount by the money rule (MoneyAmount: rounded to four decimals, at most 99999999999.9999),
// not negative; false for an empty text and anything else.
bool parseMoney(const QString& text, Money* value);
// The shortest plain form: "12.5", "0", "-30".
QString moneyText(Money value);
// A stored currency value (a number, or its text) as Money; a balance, which sums amounts, up to
// MoneyAmount::LargestTotalUnits.
Money moneyFromText(const QString& stored);

// Date-time bounds as stored text: from is included, to is not.
struct Range {
    QString from;
    QString to;
};
enum class View { Today, Week, Month, Year };
// Today: the whole day. The others from the first moment of the week (weeks start on Sunday),
// month or year up to and including now.
Range viewRange(View view, const QDateTime& now);
// Whole days from first to last, both included.
Range dayRange(const QDate& first, const QDate& last);

struct Entry {
    qint64 key = -1;          // FinancingID; -1 for a new entry
    QDateTime date;           // to the second
    qint64 typeId = -1;       // IncomeAndExpensesTypeID
    Money income = 0;
    Money expense = 0;        // positive
    QString remark;
    Money amount() const { return income - expense; }
};

// The balance of the entry that precedes (dateText, key) in the journal's order; 0 when none.
// A new entry (key -1) comes after every entry of its date-time.
bool previousBalance(DbConnection* connection, const QString& dateText, qint64 key, Money* balance, QString* error);

// Adds the entry (its key is set) and moves the later balances, in one transaction.
bool insertEntry(DbConnection* connection, Entry* entry, QString* error);
// Replaces the entry of entry.key (which keeps its key) and moves the balances of the entries
// after its old and its new place, in one transaction.
bool updateEntry(DbConnection* connection, const Entry& entry, QString* error);
// Deletes the entry and moves the later balances back by its amount, in one transaction.
bool deleteEntry(DbConnection* connection, qint64 key, QString* error);

} // namespace CashJournal
