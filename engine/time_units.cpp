/*
 * Passes the count on as one argument of AddToDateTime, with weeks folded into days and quarters
 * into months, and maps a date's weekday to its flag through a table that starts at Sunday.
 */
#include "engine/time_units.h"

#include "engine/keywords.h"

void AddTimeUnits(DATE_TIME* date, int32_t unit, int32_t count) {
    if (date == nullptr) return;
    switch (unit) {
    case UnitSeconds: AddToDateTime(date, 0, 0, 0, 0, 0, count); break;
    case UnitMinutes: AddToDateTime(date, 0, 0, 0, 0, count, 0); break;
    case UnitHours: AddToDateTime(date, 0, 0, 0, count, 0, 0); break;
    case UnitDays: AddToDateTime(date, 0, 0, count, 0, 0, 0); break;
    case UnitWeeks: AddToDateTime(date, 0, 0, count * 7, 0, 0, 0); break;
    case UnitMonths: AddToDateTime(date, 0, count, 0, 0, 0, 0); break;
    case UnitQuarters: AddToDateTime(date, 0, count * 3, 0, 0, 0, 0); break;
    case UnitYears: AddToDateTime(date, count, 0, 0, 0, 0, 0); break;
    default: break;
    }
}

int32_t WeekdayFlag(const DATE_TIME* date) {
    static const int32_t flags[] = {
        FlagSunday,   FlagMonday, FlagTuesday,  FlagWednesday,
        FlagThursday, FlagFriday, FlagSaturday,
    };
    int day = DayOfWeek(date);
    // An index outside 0 to 6 gives 0, which shares no bit with any mask of weekdays.
    return day >= 0 && day <= 6 ? flags[day] : 0;
}
