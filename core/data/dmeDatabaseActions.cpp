/*
 * Saves actions to Action_1 and changes their finished state. SaveAction works on a copy of the
 * caller's lines inside one DbTransaction: it saves the row through SaveRecord, and for a
 * recurrence master it deletes the master's unfinished occurrences and lets insertOccurrences
 * write one copy of the master per moment that ExpandRecurrence and appendOwnMoment produce. Every
 * failure returns through fail before commit(), and the caller's key and values are only replaced
 * after the commit. The finishing pair works in two calls: ReadActionFinished reads the state, and
 * SetActionFinished then updates only while Finished still matches the state that was read.
 */
#include "dmeDatabase.h"

#include "ActionRecurrence.h"
#include "Clock.h"
#include "DbConversions.h"
#include "DbQuery.h"
#include "RecordValues.h"

#include <climits>

namespace {
// The table named by every statement in this file, by SaveRecord, and by the columns() and
// nextKey() calls.
const QString ActionTable = QStringLiteral("Action_1");

QString trimmedValue(const QStringList& values, const char* name)
{
    return RecordValues::value(values, QString::fromLatin1(name)).trimmed();
}

// False when the trimmed text is not a whole number, so " 12 " parses but "1.5" or "" does not.
bool wholeNumberOf(const QStringList& values, const char* name, qint64* out)
{
    return DbConversions::parseWholeNumber(trimmedValue(values, name), out);
}
} // namespace

bool TdmeDatabase::SaveAction(int& key, QStringList& values)
{
    // Used only for the DELETE of the master's unfinished occurrences.
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    if (!ADOConnection1.isOpen())
        return fail(ADOConnection1.lastError().isEmpty() ? QStringLiteral("数据库没有打开。") : ADOConnection1.lastError());

    // The master and its occurrences are one write: the reminder program never sees a half-made
    // recurrence and a failure never loses the occurrences that were there.
    DbTransaction transaction(&ADOConnection1);
    if (!transaction.isActive())
        return fail(ADOConnection1.lastError());

    // All edits go to this copy, so a failed save leaves the caller's lines untouched.
    QStringList row = values;
    // A count is refused before anything is written: the occurrences are written under the
    // database's write lock, which the reminder program waits for.
    if (trimmedValue(row, "RedoMode") != QLatin1String("0") && trimmedValue(row, "RedoEndMode") == QLatin1String("0")) {
        // This check only runs when the recurrence ends by count (RedoEndMode "0"). A RedoMaxTime
        // that is not a whole number is not refused here.
        qint64 count = 0;
        if (wholeNumberOf(row, "RedoMaxTime", &count) && count > ActionRecurrence::MaxOccurrencesByCount)
            return fail(QStringLiteral("循环的总次数不能超过 %1 次。").arg(ActionRecurrence::MaxOccurrencesByCount));
    }
    // Every save arms the reminder again.
    RecordValues::setValue(row, QStringLiteral("CycFinished"), QStringLiteral("0"));
    // This is read after the count check and compares the trimmed text with "0". So " 0 " is not a
    // master, but "00" or an empty RedoMode is.
    const bool isMaster = trimmedValue(row, "RedoMode") != QLatin1String("0");
    if (isMaster)
        RecordValues::setValue(row, QStringLiteral("FatherID"), QStringLiteral("-1"));

    // This is a copy so that key changes only after commit. A key below 0 makes SaveRecord insert
    // a new row and put its key here.
    int masterKey = key;
    if (!SaveRecord(masterKey, row, ActionTable))
        return false;

    if (isMaster) {
        qint64 mode = 0, step = 0, endMode = 0;
        if (!wholeNumberOf(row, "RedoMode", &mode) || !wholeNumberOf(row, "RedoStep", &step)
            || !wholeNumberOf(row, "RedoEndMode", &endMode))
            return fail(QStringLiteral("循环方式、间隔或结束方式不是有效的整数。"));
        QDateTime begin, doDate, doTime;
        if (!DbConversions::parseDateTime(trimmedValue(row, "RedoBeginDate"), &begin)
            || !DbConversions::parseDateTime(trimmedValue(row, "DoDate"), &doDate)
            || !DbConversions::parseDateTime(trimmedValue(row, "DoTime"), &doTime))
            return fail(QStringLiteral("活动日期、时间或循环开始日期不是有效的日期。"));

        // Finished occurrences are history and stay; the unfinished ones are generated anew.
        query.setSql(QStringLiteral("DELETE FROM Action_1 WHERE (FatherID=:Master) AND (Finished = 0)"));
        // The delete is scoped to this master. Only rows with Finished = 0 go.
        query.bindInteger(QStringLiteral("Master"), masterKey);
        if (!query.exec())
            return fail(query.lastError());
        // Closed so the connection has no open statement before the occurrences are inserted.
        query.close();

        QStringList moments;
        // Narrows a parsed 64-bit value to int by saturating. For example, 5000000000 becomes
        // INT_MAX and -5000000000 becomes INT_MIN.
        const auto clamp = [](qint64 v) { return int(qBound(qint64(INT_MIN), v, qint64(INT_MAX))); };
        // The end argument is RedoEndDate when the recurrence ends by date (endMode not 0),
        // otherwise RedoMaxTime. The current clock is passed along with the begin date.
        ExpandRecurrence(clamp(mode), clamp(step), trimmedValue(row, "RedoCondition"), &moments,
                         trimmedValue(row, endMode != 0 ? "RedoEndDate" : "RedoMaxTime"), clamp(endMode), begin, Clock::now());
        // The master's own moment is an occurrence whatever its flags, begin and end say, once.
        ActionRecurrence::appendOwnMoment(&moments, QDateTime(doDate.date(), doTime.time()));

        // In daily mode each occurrence also takes its hour from its moment. Otherwise the hour is
        // copied from the master.
        if (!insertOccurrences(masterKey, mode == ActionRecurrence::Daily, moments))
            return false;
        // The list ends as the last occurrence was written.
        RecordValues::setValue(row, QStringLiteral("RedoMode"), QStringLiteral("0"));
        // These edits only shape the lines handed back to the caller; the master row in the table
        // is not written again.
        RecordValues::setValue(row, QStringLiteral("FatherID"), QString::number(masterKey));
        if (!moments.isEmpty()) {
            // DoTime is replaced only in daily mode, because only then does an occurrence's hour
            // differ from the master's.
            if (mode == ActionRecurrence::Daily)
                RecordValues::setValue(row, QStringLiteral("DoTime"), moments.last());
            RecordValues::setValue(row, QStringLiteral("DoDate"), moments.last());
        }
    }

    if (!transaction.commit())
        return fail(ADOConnection1.lastError());
    // Assigned only after the commit succeeds.
    key = masterKey;
    values = row;
    return true;
}

bool TdmeDatabase::insertOccurrences(int masterKey, bool daily, const QStringList& moments)
{
    // Each occurrence is a copy of the master as just saved, with its own key, no recurrence of
    // its own, the master as father and its own day (and, daily, its own hour). One statement is
    // prepared once and run for every occurrence.
    QStringList copied;
    // Each column of the table except the ones set per occurrence is copied from the master, with
    // the name in double quotes so any column name is read as an identifier.
    for (const QString& column : ADOConnection1.columns(ActionTable)) {
        static const QStringList own{QStringLiteral("ID"), QStringLiteral("CreatedTime"), QStringLiteral("UpdatedTime"),
                                     QStringLiteral("RedoMode"), QStringLiteral("FatherID"), QStringLiteral("DoDate"),
                                     QStringLiteral("DoTime")};
        if (!own.contains(column, Qt::CaseInsensitive))
            copied << QLatin1Char('"') + column + QLatin1Char('"');
    }
    const QString columns = copied.join(QStringLiteral(", "));
    DbQuery insert(&ADOConnection1);
    // The SELECT reads the master's own ID into FatherID. With copied columns "Subject" and
    // "Customer", the text reads: INSERT INTO Action_1 (ID, CreatedTime, UpdatedTime, RedoMode,
    // FatherID, DoDate, DoTime, "Subject", "Customer") SELECT :ID, :Now, :Now, 0, ID, :DoDate,
    // DoTime, "Subject", "Customer" FROM Action_1 WHERE ID = :Master.
    insert.setSql(QStringLiteral("INSERT INTO Action_1 (ID, CreatedTime, UpdatedTime, RedoMode, FatherID, DoDate, DoTime, %1) "
                                 "SELECT :ID, :Now, :Now, 0, ID, :DoDate, %2, %1 FROM Action_1 WHERE ID = :Master")
                      .arg(columns, daily ? QStringLiteral(":DoDate") : QStringLiteral("DoTime")));
    if (!insert.prepare())
        return fail(insert.lastError());
    qint64 key = 0;
    // One key is fetched and then counted up locally. If it answers 41, three moments get keys 41,
    // 42 and 43.
    if (!ADOConnection1.nextKey(ActionTable, QStringLiteral("ID"), &key))
        return fail(ADOConnection1.lastError());
    // Taken once, so every occurrence of this save carries the same CreatedTime and UpdatedTime.
    const QString now = DbConversions::canonicalDateTime(Clock::now());
    for (const QString& moment : moments) {
        QDateTime at;
        // A moment that cannot be parsed stops the loop. The rows already inserted are still
        // inside the uncommitted transaction.
        if (!DbConversions::parseDateTime(moment, &at))
            return fail(QStringLiteral("循环活动的日期“%1”无效。").arg(moment));
        insert.bindInteger(QStringLiteral("ID"), key++);
        insert.bindPlainText(QStringLiteral("Now"), now);
        // The moment is written in its canonical form. In daily mode the same value also fills
        // DoTime through the SELECT.
        insert.bindPlainText(QStringLiteral("DoDate"), DbConversions::canonicalDateTime(at));
        insert.bindInteger(QStringLiteral("Master"), masterKey);
        if (!insert.exec())
            return fail(insert.lastError());
    }
    return true;
}

// ---- finishing ----

SqlCondition TdmeDatabase::ActionFinishedStatement(int id)
{
    // The key is bound as a parameter that addInteger names, not written into the text.
    SqlCondition statement(QStringLiteral("SELECT Finished FROM Action_1 WHERE ID="));
    statement.append(statement.addInteger(id));
    return statement;
}

bool TdmeDatabase::ReadActionFinished(int id, ActionFinishedState* state)
{
    DbQuery query(&ADOConnection1);
    if (!openQuery(query, ActionFinishedStatement(id)))
        return false;
    // No row means the action was deleted.
    if (query.eof())
        *state = ActionFinishedState::Gone;
    else
        *state = query.text(0) == QLatin1String("True") ? ActionFinishedState::Finished : ActionFinishedState::Unfinished;
    query.close();
    return true;
}

SqlCondition TdmeDatabase::SetActionFinishedStatement(int id, bool wasFinished, bool finished, const QString& result)
{
    SqlCondition statement(QStringLiteral("UPDATE Action_1 SET Finished="));
    statement.append(statement.addInteger(finished ? 1 : 0));
    statement.append(QStringLiteral(", FinishedResult=") + statement.addText(result));
    statement.append(QStringLiteral(" WHERE (ID=") + statement.addInteger(id));
    // This guard makes the update conditional. SetActionFinishedStatement(7, false, true, "done")
    // builds UPDATE Action_1 SET Finished=?, FinishedResult=? WHERE (ID=?) AND (Finished = 0),
    // with 1, "done" and 7 bound, so a row that is already finished is left alone.
    statement.append(wasFinished ? QStringLiteral(") AND (Finished <> 0)") : QStringLiteral(") AND (Finished = 0)"));
    return statement;
}

int TdmeDatabase::SetActionFinished(int id, bool wasFinished, bool finished, const QString& result)
{
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    // Problems with the prepared statement show up as an exec() failure.
    SetActionFinishedStatement(id, wasFinished, finished, result).prepare(query);
    if (!query.exec()) {
        // fail records the reason, and this method answers -1 instead of fail's result.
        fail(query.lastError());
        return -1;
    }
    // 0 tells the caller that the state it read is no longer true, or that the row is gone.
    return int(query.rowsAffected());
}
