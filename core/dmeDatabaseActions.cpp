/*
 * Saves an action row and, when it recurs, regenerates its unfinished occurrences inside one
 * transaction on ADOConnection1. SaveAction works on a copy of the caller's lines. It writes the
 * master through SaveRecord, deletes the master's unfinished children, turns the recurrence into
 * moments with ExpandRecurrence, and writes one child row per moment. The caller's key and values
 * change only after the commit succeeds.
 */
#include "dmeDatabase.h"

#include "ActionRecurrence.h"
#include "Clock.h"
#include "DbConversions.h"
#include "RecordValues.h"

#include <climits>

namespace {
const QString ActionTable = QStringLiteral("Action_1");

// Reads a named line of the record's lines without surrounding blanks, so " 0 " compares equal to
// "0".
QString trimmedValue(const QStringList& values, const char* name)
{
    return RecordValues::value(values, QString::fromLatin1(name)).trimmed();
}

bool wholeNumberOf(const QStringList& values, const char* name, qint64* out)
{
    return DbConversions::parseWholeNumber(trimmedValue(values, name), out);
}
} // namespace

bool TdmeDatabase::SaveAction(int& key, QStringList& values)
{
    DbQuery query(&ADOConnection1);
    m_lastError.clear();
    if (!ADOConnection1.isOpen())
        return fail(ADOConnection1.lastError().isEmpty() ? QStringLiteral("数据库没有打开。") : ADOConnection1.lastError());

    // The master and its occurrences are one write: the reminder program never sees a half-made
    // recurrence and a failure never loses the occurrences that were there.
    DbTransaction transaction(&ADOConnection1);
    if (!transaction.isActive())
        return fail(ADOConnection1.lastError());

    // Work on a copy: an early return leaves the caller's key and values as they were.
    QStringList row = values;
    // Every save arms the reminder again.
    RecordValues::setValue(row, QStringLiteral("CycFinished"), QStringLiteral("0"));
    // Any RedoMode other than exactly "0" after trimming takes the master path, an empty one
    // included.
    const bool isMaster = trimmedValue(row, "RedoMode") != QLatin1String("0");
    if (isMaster)
        RecordValues::setValue(row, QStringLiteral("FatherID"), QStringLiteral("-1"));

    // For a new master, SaveRecord replaces the negative key with the assigned one, which the
    // children then name as FatherID.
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
        query.setSql(QStringLiteral("DELETE FROM Action_1 WHERE (FatherID=%1) AND (Finished = 0)").arg(masterKey));
        if (!query.exec())
            return fail(query.lastError());
        query.close();

        QStringList moments;
        // The parsed numbers are 64-bit but ExpandRecurrence takes int, so an out-of-range value
        // is pinned to the nearest int limit; for example, 5000000000 becomes 2147483647.
        const auto clamp = [](qint64 v) { return int(qBound(qint64(INT_MIN), v, qint64(INT_MAX))); };
        ExpandRecurrence(clamp(mode), clamp(step), trimmedValue(row, "RedoCondition"), &moments,
                         trimmedValue(row, endMode != 0 ? "RedoEndDate" : "RedoMaxTime"), clamp(endMode), begin, Clock::now());
        // The master's own moment is always an occurrence, whatever its flags, begin and end say.
        moments << DbConversions::canonicalDateTime(QDateTime(doDate.date(), doTime.time()));

        // Each pass reuses row, and RedoMode 0 keeps the children from being masters themselves.
        // After the loop, row holds the last child written, which is what values receives.
        for (const QString& moment : std::as_const(moments)) {
            RecordValues::setValue(row, QStringLiteral("RedoMode"), QStringLiteral("0"));
            RecordValues::setValue(row, QStringLiteral("FatherID"), QString::number(masterKey));
            if (mode == ActionRecurrence::Daily)
                RecordValues::setValue(row, QStringLiteral("DoTime"), moment);
            RecordValues::setValue(row, QStringLiteral("DoDate"), moment);
            int occurrenceKey = -1;
            if (!SaveRecord(occurrenceKey, row, ActionTable))
                return false;
        }
    }

    if (!transaction.commit())
        return fail(ADOConnection1.lastError());
    key = masterKey;
    values = row;
    return true;
}
