#include "ActionRecurrence.h"

#include "DbConversions.h"

namespace ActionRecurrence {

int conditionLength(int redoMode)
{
    switch (redoMode) {
    case Daily:
        return 24;
    case Weekly:
        return 7;
    case Monthly:
        return 31;
    case Yearly:
        return 366;
    default:
        return 0;
    }
}

int yearlySlotOf(const QDate& day)
{
    int slot = day.dayOfYear();
    if (slot >= 60 && !QDate::isLeapYear(day.year()))
        ++slot;
    return slot;
}

void appendOwnMoment(QStringList* moments, const QDateTime& own)
{
    const QString day = DbConversions::canonicalDate(own.date());
    for (const QString& moment : std::as_const(*moments))
        if (moment.startsWith(day))
            return;
    moments->append(DbConversions::canonicalDateTime(own));
}

} // namespace ActionRecurrence

void ExpandRecurrence(int redoMode, int redoStep, const QString& redoCondition, QStringList* target,
                      const QString& endValue, int redoEndMode, const QDateTime& redoBeginDate, const QDateTime& now)
{
    if (!target || redoStep < 1 || ActionRecurrence::conditionLength(redoMode) == 0 || redoCondition.size() != ActionRecurrence::conditionLength(redoMode))
        return;
    if (!redoBeginDate.isValid())
        return;

    qint64 limit = 0;
    QDate lastDay; // the last day whose slots may still be generated
    if (redoEndMode != 0) {
        QDateTime end;
        if (!DbConversions::parseDateTime(endValue, &end))
            return;
        limit = ActionRecurrence::MaxOccurrencesByDate;
        // The end picker may hold any time of day; the end day counts whole.
        lastDay = end.date();
    } else {
        if (!DbConversions::parseWholeNumber(endValue, &limit) || limit < 1)
            return;
        // Far enough that only the count ends the expansion, near enough that a recurrence whose
        // flags never match still ends.
        lastDay = now.date().addDays(730000);
    }

    auto flagged = [&redoCondition](int slot) { return redoCondition.at(slot - 1) == QLatin1Char('1'); };

    qint64 count = 0;
    QDateTime lastEmitted;
    // Consecutive monthly and yearly scans overlap by a day or more; a moment already generated is
    // not generated again and does not count.
    auto add = [&](const QDateTime& moment, bool withTime) {
        if (lastEmitted.isValid() && moment <= lastEmitted)
            return false;
        lastEmitted = moment;
        target->append(withTime ? DbConversions::canonicalDateTime(moment) : DbConversions::canonicalDate(moment.date()));
        return ++count >= limit;
    };

    // Moments are kept in UTC so that no local clock change can shift or drop an hour slot.
    QDate p = redoBeginDate.date();
    while (p.isValid() && p <= lastDay) {
        switch (redoMode) {
        case ActionRecurrence::Daily:
            for (int hour = 0; hour < 24; ++hour) {
                if (flagged(hour + 1) && add(QDateTime(p, QTime(hour, 6, 0), Qt::UTC), true))
                    return;
            }
            p = p.addDays(redoStep);
            break;
        case ActionRecurrence::Weekly:
        case ActionRecurrence::Monthly:
        case ActionRecurrence::Yearly: {
            const int days = redoMode == ActionRecurrence::Weekly ? 7 : redoMode == ActionRecurrence::Monthly ? 31 : 367;
            for (int j = 0; j < days; ++j) {
                const QDate d = p.addDays(j);
                if (d > lastDay)
                    return;
                // QDate numbers Monday 1 ... Sunday 7; the flags run Sunday 1 ... Saturday 7.
                const int slot = redoMode == ActionRecurrence::Weekly ? d.dayOfWeek() % 7 + 1 : redoMode == ActionRecurrence::Monthly ? d.day() : ActionRecurrence::yearlySlotOf(d);
                if (flagged(slot) && add(QDateTime(d, QTime(0, 0), Qt::UTC), false))
                    return;
            }
            p = redoMode == ActionRecurrence::Weekly ? p.addDays(7 * qint64(redoStep))
              : redoMode == ActionRecurrence::Monthly ? p.addMonths(redoStep)
                                    : p.addYears(redoStep);
            break;
        }
        }
    }
}
