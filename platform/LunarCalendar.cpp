#include "LunarCalendar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

// Both calendars work in one fixed zone, so the civil day set on the Gregorian side is the day the
// Chinese side reads; the Chinese calendar reckons its new moons in China's time by itself.
struct Calendars {
    std::unique_ptr<icu::Calendar> gregorian;
    std::unique_ptr<icu::Calendar> chinese;
    bool ok = false;

    Calendars()
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
        gregorian.reset(new icu::GregorianCalendar(*zone, status));
        if (U_FAILURE(status))
            return;
        chinese.reset(icu::Calendar::createInstance(*zone, icu::Locale("zh_CN@calendar=chinese"), status));
        ok = U_SUCCESS(status) && chinese && gregorian;
        if (ok) {
            // A proleptic Gregorian calendar: the civil dates of the program never switch to Julian.
            static_cast<icu::GregorianCalendar*>(gregorian.get())->setGregorianChange(-8.64e15, status);
            ok = U_SUCCESS(status);
        }
    }
};

} // namespace

bool LunarDateOf(const QDate& date, LunarDate* out)
{
    if (!date.isValid() || !out)
        return false;
    // ICU's calendars are not shared between threads; each thread keeps its own pair.
    thread_local Calendars calendars;
    if (!calendars.ok)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar& g = *calendars.gregorian;
    g.clear();
    g.set(date.year(), date.month() - 1, date.day(), 12, 0, 0);
    const UDate moment = g.getTime(status);
    if (U_FAILURE(status))
        return false;
    icu::Calendar& c = *calendars.chinese;
    c.setTime(moment, status);
    LunarDate lunar;
    lunar.month = c.get(UCAL_MONTH, status) + 1;
    lunar.day = c.get(UCAL_DATE, status);
    lunar.leapMonth = c.get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.cycleYear = c.get(UCAL_YEAR, status);
    lunar.cycle = c.get(UCAL_ERA, status);
    if (U_FAILURE(status) || lunar.month < 1 || lunar.month > 12 || lunar.day < 1 || lunar.day > 30)
        return false;
    *out = lunar;
    return true;
}
