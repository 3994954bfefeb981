#include "Clock.h"

#include <limits>
#include <optional>

namespace Clock {

namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime now()
{
    if (g_fixed) {
        QDateTime t = *g_fixed;
        const QTime tm = t.time();
        t.setTime(QTime(tm.hour(), tm.minute(), tm.second()));
        return t;
    }
    // Each conversion to local time consults the time zone data (the C library looks at
    // /etc/localtime every time), and a save reads the clock twice: one second is converted once.
    thread_local qint64 convertedSecond = std::numeric_limits<qint64>::min();
    thread_local QDateTime converted;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != convertedSecond) {
        converted = QDateTime::fromSecsSinceEpoch(second);
        convertedSecond = second;
    }
    return converted;
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime& moment)
{
    g_fixed = moment;
}

void advance(qint64 seconds)
{
    if (g_fixed)
        g_fixed = g_fixed->addSecs(seconds);
}

void reset()
{
    g_fixed.reset();
}

} // namespace Clock
