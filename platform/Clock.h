#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now" for the whole program, so that tests can set the time.
namespace Clock {

QDateTime now();    // local date and time, whole seconds
QDate today();

// Test hooks: a fixed moment, or an offset from the real clock; reset() returns to the real clock.
void setFixed(const QDateTime& moment);
void advance(qint64 seconds);
void reset();

} // namespace Clock
