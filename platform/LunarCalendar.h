#pragma once

#include <QDate>

// The Chinese lunisolar date of a civil day, from ICU's Chinese calendar (zh_CN@calendar=chinese).
struct LunarDate {
    int month = 0;          // 1 to 12; a leap month carries the number of the month it repeats
    int day = 0;            // 1 to 30
    bool leapMonth = false; // the month is the leap month inserted after `month`
    int cycleYear = 0;      // 1 to 60: the year's place in the sexagenary cycle (1 = 甲子)
    int cycle = 0;          // the sexagenary cycle counted by ICU
};

// False (and *out untouched) for an invalid date or when ICU cannot compute it.
bool LunarDateOf(const QDate& date, LunarDate* out);
