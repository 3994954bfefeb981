#include "DueReminders.h"

#include "DbConversions.h"

namespace {

QString describe(const ReminderRow& row)
{
    return row.subject.trimmed().isEmpty() ? QStringLiteral("编号 %1").arg(row.id) : row.subject;
}

} // namespace

bool ReminderDueTime(const ReminderRow& row, QDateTime* due, QString* error)
{
    qint64 warning = 0;
    if (!DbConversions::parseWholeNumber(row.warningSpace, &warning)) {
        *error = QStringLiteral("行动“%1”的提醒时间“%2”不是有效的分钟数。").arg(describe(row), row.warningSpace);
        return false;
    }

    // An action without a day reads as the old engine's day zero: long past, so it is due at once.
    QDateTime day = DbConversions::zeroDateTime();
    if (!row.doDate.trimmed().isEmpty() && !DbConversions::parseDateTime(row.doDate, &day)) {
        *error = QStringLiteral("行动“%1”的执行日期“%2”不是有效的日期。").arg(describe(row), row.doDate);
        return false;
    }

    // Empty, "0:00:00" and the zero date-time all mean "no time of day": midnight.
    QTime timeOfDay(0, 0, 0);
    if (!row.doTime.trimmed().isEmpty()) {
        QDateTime t;
        if (!DbConversions::parseDateTime(row.doTime, &t)) {
            *error = QStringLiteral("行动“%1”的执行时间“%2”不是有效的时间。").arg(describe(row), row.doTime);
            return false;
        }
        timeOfDay = t.time();
    }

    QDateTime moment(day.date(), timeOfDay);
    if (warning > 0)
        moment = moment.addSecs(-warning * 60);
    *due = moment;
    return true;
}

DueCheck DueReminders(const QList<ReminderRow>& rows, const QDateTime& now)
{
    DueCheck out;
    for (const ReminderRow& row : rows) {
        QDateTime due;
        if (!ReminderDueTime(row, &due, &out.error))
            break;
        qint64 warning = 0;
        DbConversions::parseWholeNumber(row.warningSpace, &warning); // read above
        if (warning == 0)
            continue;
        if (now >= due)
            out.due.append(row);
    }
    return out;
}
