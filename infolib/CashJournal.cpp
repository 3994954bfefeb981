/*
 * Keeps the cash journal's running balances in the Financing table consistent, and turns view
 * periods and day spans into stored date-time bounds. Each public write opens a transaction, then
 * hands the row work to place and remove. place asks previousBalance for the balance before the
 * entry's position, stores the row with that balance plus its amount, and moves every later
 * balance by the amount through shiftAfter. remove deletes a row and moves later balances back by
 * its amount. finish commits only when every step succeeded and rolls back otherwise, so a failed
 * step leaves no balance half moved.
 */
#include "CashJournal.h"

#include "DbConnection.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "MoneyAmount.h"
#include "MoneySql.h"

#include <cmath>
#include <limits>

namespace CashJournal {

bool parseMoney(const QString& text, Money* value)
{
    // The money rule of every amount field; an entry's amounts are not negative.
    Money units = 0;
    // Whitespace-only text fails before reading, and so does a reading that is not a plain amount
    // or is negative; in each of these cases *value is left untouched.
    if (text.trimmed().isEmpty() || MoneyAmount::read(text, &units) != MoneyAmount::Reading::Amount || units < 0)
        return false;
    *value = units;
    return true;
}

QString moneyText(Money value)
{
    return MoneyAmount::plainText(value);
}

Money moneyFromText(const QString& stored)
{
    // A balance sums amounts: the limit of one amount does not bound it.
    Money units = 0;
    // Reads up to the larger total limit. Anything that does not read as an amount counts as 0.
    return MoneyAmount::read(stored, &units, MoneyAmount::LargestTotalUnits) == MoneyAmount::Reading::Amount ? units : 0;
}

Range viewRange(View view, const QDateTime& now)
{
    const QDate today = now.date();
    QDate first = today;
    switch (view) {
    case View::Today:
        return dayRange(today, today);
    case View::Week:
        // Qt numbers Monday 1 to Sunday 7, so the modulo gives the days since Sunday: a Wednesday
        // (3) goes back three days, and a Sunday (7 % 7 = 0) stays where it is.
        first = today.addDays(-(today.dayOfWeek() % 7)); // back to Sunday
        break;
    case View::Month:
        first = QDate(today.year(), today.month(), 1);
        break;
    case View::Year:
        first = QDate(today.year(), 1, 1);
        break;
    }
    // The end is exclusive and dates are kept to the second, so adding one second takes in entries
    // stamped at the current second.
    return {DbConversions::canonicalDateTime(first.startOfDay()), DbConversions::canonicalDateTime(now.addSecs(1))};
}

Range dayRange(const QDate& first, const QDate& last)
{
    // The exclusive end is the first moment after the last day, so dayRange(d, d) spans exactly
    // one day.
    return {DbConversions::canonicalDateTime(first.startOfDay()),
            DbConversions::canonicalDateTime(last.addDays(1).startOfDay())};
}

namespace {

// An order key that stands for a place after every entry of a date-time; it is never a stored key.
constexpr qint64 AfterAll = std::numeric_limits<qint64>::max();

// Copies the query's error only when the caller asked for one, and returns false so callers can
// return it directly.
bool fail(DbQuery& q, QString* error)
{
    if (error)
        *error = q.lastError();
    return false;
}

// A balance beyond what the journal keeps exactly, its own or a later entry's, told in the
// journal's words rather than the column's or the statement's.
bool balanceTooLarge(QString* error)
{
    if (error)
        *error = QStringLiteral("“余额”超出了可以准确保存的范围：余额必须在 -%1 和 %1 之间。")
                     .arg(MoneyAmount::plainText(MoneyAmount::LargestTotalUnits));
    return false;
}

bool failShifting(DbQuery& q, QString* error)
{
    // A MONEYADD sum past its limit gets the balance message; any other failure keeps the query's
    // own error.
    return MoneySql::SumTooLarge(q.lastErrorCode()) ? balanceTooLarge(error) : fail(q, error);
}

// Moves the balances of the entries after (dateText, key) by delta: two statements, so each
// walks the date index instead of testing every row. MONEYADD adds exactly, where the engine's
// doubles would lose the last decimals of a balance of some hundred thousand million.
bool shiftAfter(DbConnection* c, const QString& dateText, qint64 key, Money delta, QString* error)
{
    // A zero change moves nothing, so both statements are skipped.
    if (delta == 0)
        return true;
    DbQuery later(c);
    later.setSql(QStringLiteral("UPDATE Financing SET Balance = MONEYADD(Balance, :Delta) "
                                "WHERE IncomeAndExpensesDate > :Date"));
    later.bindPlainText(QStringLiteral("Delta"), moneyText(delta));
    later.bindPlainText(QStringLiteral("Date"), dateText);
    if (!later.exec())
        return failShifting(later, error);
    // AfterAll means no entry of that date-time sorts after the key, so only strictly later
    // date-times are moved.
    if (key == AfterAll)
        return true;
    DbQuery same(c);
    same.setSql(QStringLiteral("UPDATE Financing SET Balance = MONEYADD(Balance, :Delta) "
                               "WHERE IncomeAndExpensesDate = :Date AND FinancingID > :Key"));
    same.bindPlainText(QStringLiteral("Delta"), moneyText(delta));
    same.bindPlainText(QStringLiteral("Date"), dateText);
    // Within the same date-time, only entries with a larger key follow, matching the journal's
    // order.
    same.bindInteger(QStringLiteral("Key"), key);
    return same.exec() || failShifting(same, error);
}

bool readBalance(DbQuery& q, Money* balance, bool* found, QString* error)
{
    if (!q.open())
        return fail(q, error);
    *found = q.rowCount() > 0;
    // Only a found row writes *balance. When the query returns nothing, the caller's earlier value
    // stands, which is 0 in previousBalance.
    if (*found)
        *balance = moneyFromText(q.text(0));
    return true;
}

// Writes the entry's row (a new key when entry->key is -1) after the entry before it, then moves
// the later balances.
bool place(DbConnection* c, Entry* entry, QString* error)
{
    const QString dateText = DbConversions::canonicalDateTime(entry->date);
    // A new entry has no key yet and sorts after every entry of its date-time, so its previous
    // balance is that of the last entry there.
    const qint64 orderKey = entry->key < 0 ? AfterAll : entry->key;
    Money balance = 0;
    if (!previousBalance(c, dateText, orderKey, &balance, error))
        return false;
    balance += entry->amount();
    // Example: a previous balance of 100 and an income of 30 give 130. The limit is checked before
    // anything is written, so an overflow fails without leaving a row.
    if (balance > MoneyAmount::LargestTotalUnits || balance < -MoneyAmount::LargestTotalUnits)
        return balanceTooLarge(error);
    DbQuery insert(c);
    insert.setSql(QStringLiteral("INSERT INTO Financing (FinancingID, IncomeAndExpensesDate, IncomeAndExpensesTypeID, "
                                 "IncomeMoney, ExpensesMoney, Balance, Remark) VALUES (:FinancingID, "
                                 ":IncomeAndExpensesDate, :IncomeAndExpensesTypeID, :IncomeMoney, :ExpensesMoney, "
                                 ":Balance, :Remark)"));
    // A NULL key lets the insert assign one, which is read back below. An updated entry is written
    // again under its own key.
    if (entry->key < 0)
        insert.bindNull(QStringLiteral("FinancingID"));
    else
        insert.bindInteger(QStringLiteral("FinancingID"), entry->key);
    insert.bindText(QStringLiteral("IncomeAndExpensesDate"), dateText);
    insert.bindInteger(QStringLiteral("IncomeAndExpensesTypeID"), entry->typeId);
    insert.bindText(QStringLiteral("IncomeMoney"), moneyText(entry->income));
    insert.bindText(QStringLiteral("ExpensesMoney"), moneyText(entry->expense));
    insert.bindText(QStringLiteral("Balance"), moneyText(balance));
    insert.bindPlainText(QStringLiteral("Remark"), entry->remark);
    if (!insert.exec())
        return fail(insert, error);
    if (entry->key < 0)
        entry->key = insert.lastInsertId();
    // Passing the final key makes shiftAfter leave the entry itself alone and move only the
    // entries after it, by +30 in the example above.
    return shiftAfter(c, dateText, entry->key, entry->amount(), error);
}

// Deletes the row and moves the later balances back by its amount.
bool remove(DbConnection* c, qint64 key, QString* error)
{
    DbQuery read(c);
    read.setSql(QStringLiteral("SELECT IncomeAndExpensesDate, IncomeMoney, ExpensesMoney FROM Financing "
                               "WHERE FinancingID = :Key"));
    read.bindInteger(QStringLiteral("Key"), key);
    if (!read.open())
        return fail(read, error);
    if (read.rowCount() == 0) {
        if (error)
            *error = QStringLiteral("这条收支记录已经不存在，请刷新后重试！");
        return false;
    }
    // The stored date-time in full: read as text, a midnight entry would come back as its date
    // alone, which sorts before every entry of that day and moves the wrong balances.
    bool dated = false;
    const QDateTime stored = read.dateTime(0, &dated);
    if (!dated) {
        if (error)
            *error = QStringLiteral("这条收支记录的日期无法识别！");
        return false;
    }
    const QString dateText = DbConversions::canonicalDateTime(stored);
    // The signed amount the row added to later balances: income 0 and expense 20 give -20, so
    // shifting by -amount raises the later balances by 20.
    const Money amount = moneyFromText(read.text(1)) - moneyFromText(read.text(2));
    DbQuery del(c);
    del.setSql(QStringLiteral("DELETE FROM Financing WHERE FinancingID = :Key"));
    del.bindInteger(QStringLiteral("Key"), key);
    if (!del.exec())
        return fail(del, error);
    // The row is deleted before shifting, so its own balance is not moved. The later entries are
    // those after its stored date-time and key.
    return shiftAfter(c, dateText, key, -amount, error);
}

bool finish(DbConnection* c, DbTransaction& t, bool ok, QString* error)
{
    // Commits only when every step succeeded, and a failed commit takes the connection's error.
    // When a step failed, that step's own error is kept. Either failure rolls the transaction
    // back.
    if (ok && t.commit())
        return true;
    if (ok && error)
        *error = c->lastError();
    t.rollback();
    return false;
}

} // namespace

bool previousBalance(DbConnection* c, const QString& dateText, qint64 key, Money* balance, QString* error)
{
    *balance = 0;
    bool found = false;
    // Only a stored key picks among same-time entries by key; AfterAll and any negative key take
    // the last entry of that date-time instead.
    if (key != AfterAll && key >= 0) {
        DbQuery same(c);
        same.setSql(QStringLiteral("SELECT Balance FROM Financing WHERE IncomeAndExpensesDate = :Date "
                                   "AND FinancingID < :Key ORDER BY FinancingID DESC LIMIT 1"));
        same.bindPlainText(QStringLiteral("Date"), dateText);
        same.bindInteger(QStringLiteral("Key"), key);
        if (!readBalance(same, balance, &found, error))
            return false;
        // An entry with a smaller key at the same date-time is the predecessor. If there is none,
        // the entry is the first of its date-time, and the search moves on to earlier date-times.
        if (found)
            return true;
    } else {
        DbQuery same(c);
        same.setSql(QStringLiteral("SELECT Balance FROM Financing WHERE IncomeAndExpensesDate = :Date "
                                   "ORDER BY FinancingID DESC LIMIT 1"));
        same.bindPlainText(QStringLiteral("Date"), dateText);
        if (!readBalance(same, balance, &found, error))
            return false;
        if (found)
            return true;
    }
    // The latest entry of any earlier date-time, taking the last one by key. When there is none,
    // *balance stays 0, the start of the journal.
    DbQuery earlier(c);
    earlier.setSql(QStringLiteral("SELECT Balance FROM Financing WHERE IncomeAndExpensesDate < :Date "
                                  "ORDER BY IncomeAndExpensesDate DESC, FinancingID DESC LIMIT 1"));
    earlier.bindPlainText(QStringLiteral("Date"), dateText);
    return readBalance(earlier, balance, &found, error);
}

bool insertEntry(DbConnection* c, Entry* entry, QString* error)
{
    DbTransaction t(c);
    if (!t.isActive()) {
        if (error)
            *error = c->lastError();
        return false;
    }
    // Any key the caller set is dropped, so place always inserts a new row and writes back the
    // assigned key.
    entry->key = -1;
    return finish(c, t, place(c, entry, error), error);
}

bool updateEntry(DbConnection* c, const Entry& entry, QString* error)
{
    DbTransaction t(c);
    if (!t.isActive()) {
        if (error)
            *error = c->lastError();
        return false;
    }
    Entry copy = entry;
    // Removing first takes the old row's amount out of later balances and out of the predecessor
    // search. The copy is then placed at its new date-time under the same key, so entries after
    // the old place move back and entries after the new place move forward. A failed removal skips
    // placing, and the caller's entry is never changed.
    return finish(c, t, remove(c, entry.key, error) && place(c, &copy, error), error);
}

bool deleteEntry(DbConnection* c, qint64 key, QString* error)
{
    DbTransaction t(c);
    if (!t.isActive()) {
        if (error)
            *error = c->lastError();
        return false;
    }
    return finish(c, t, remove(c, key, error), error);
}

} // namespace CashJournal
