#pragma once

#include <QDateTime>
#include <QString>

// Date-time patterns in the notation that template date fields and older settings use:
//   y, yy -> year of two digits; yyy, yyyy -> year of four digits
//   m, mm -> month (minute when it follows an hour); mmm, mmmm -> the month's name
//   d, dd -> day; ddd, dddd -> the weekday's name; ddddd, dddddd -> the short and long date
//   h, hh -> hour (12-hour clock when an am/pm marker follows); n, nn -> minute; s, ss -> second
//   z, zzz -> milliseconds; t, tt -> the short and long time; c -> date and long time
//   am/pm, a/p -> the marker as written in the pattern; ampm -> 上午/下午
//   / and : -> the date and time separators; "..." and '...' -> literal text
// Letters are recognised in either case; every other character stands for itself.
namespace DateTimePattern {

QString format(const QString& pattern, const QDateTime& moment);

} // namespace DateTimePattern
