#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The expansion of a repeating action into the moments of its occurrences. It reads nothing but
// its arguments (the master's settings and the moment taken as "now"), so a table of cases can
// drive it.
namespace ActionRecurrence {

// Values of Action_1.RedoMode.
enum RedoMode { Once = 0, Daily = 1, Weekly = 2, Monthly = 3, Yearly = 4 };

// A recurrence that ends by date generates at most this many occurrences.
constexpr int MaxOccurrencesByDate = 1024;
// A recurrence that ends by count may ask for at most this many; the editor and the save refuse
// more (each occurrence is a row written while the database is locked for writing).
constexpr int MaxOccurrencesByCount = 1024;

// Length of RedoCondition for a mode: 24 hours, 7 week days (Sunday first), 31 month days,
// 366 days of a leap year; 0 for any other mode.
int conditionLength(int redoMode);

// The 1-based RedoCondition slot of a day in the yearly mode: the day of the year counted as in a
// leap year, so 1 March is always slot 61 and 29 February slot 60.
int yearlySlotOf(const QDate& day);

// Adds the master's own moment (the day of its DoDate at the time of its DoTime) to the moments
// of its occurrences, as they come from ExpandRecurrence, unless one of them falls on that day
// already: the day then has its occurrence, and a second row would show the action twice on it.
// A master whose day is off its slots, or outside its begin and end, keeps its own occurrence.
void appendOwnMoment(QStringList* moments, const QDateTime& own);

} // namespace ActionRecurrence

// Appends one text per generated occurrence to target, in time order: "yyyy-MM-dd HH:mm:ss" in
// the daily mode (hour slots fall at hh:06), "yyyy-MM-dd" in the other modes.
//
// endValue is the RedoEndDate text when redoEndMode is not 0 (then at most 1024 occurrences, and
// none after the end day: calendar days compare, the end day itself included), else the
// RedoMaxTime text (exactly that many occurrences unless "now" + 730000 days comes first).
// Periods scan 24 hours, 7, 31 or 367 days from the day of redoBeginDate and advance by the step;
// a day that two overlapping scans both cover is generated once.
//
// Input that cannot make a recurrence (mode outside 1..4, step below 1, flags of the wrong length,
// an end value that does not convert, a count below 1) generates nothing.
void ExpandRecurrence(int redoMode, int redoStep, const QString& redoCondition, QStringList* target,
                      const QString& endValue, int redoEndMode, const QDateTime& redoBeginDate, const QDateTime& now);
