#include "Clock.h"

#include <optional>

namespace Clock {

namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime now()
{
    QDateTime t = g_fixed ? *g_fixed : QDateTime::currentDateTime();
    const QTime tm = t.time();
    t.setTime(QTime(tm.hour(), tm.minute(), tm.second()));
    return t;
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
