// Easter Sunday and the holidays that hang on it or on a fixed date.
#include "foundation/datetime.h"

// For 2024 the steps give a 10, m 24, n 5, d 4 and e 5, so dayOfMarch is 31 and Easter falls on 31
// March. Values above 31 run on into April.
void EasterSunday(int32_t year, DATE_TIME* dt) {
    // Gauss's rule for the Gregorian calendar.
    int32_t a = year % 19;
    int32_t b = year % 4;
    int32_t c = year % 7;
    int32_t k = year / 100;
    int32_t p = (13 + 8 * k) / 25;
    int32_t q = k / 4;
    int32_t m = (15 - p + k - q) % 30;
    int32_t n = (4 + k - q) % 7;
    int32_t d = (19 * a + m) % 30;
    int32_t e = (2 * b + 4 * c + 6 * d + n) % 7;
    int32_t dayOfMarch = 22 + d + e;
    // Without these two corrections the date could fall after 25 April.
    if (d == 29 && e == 6) dayOfMarch = 31 + 19;
    // 1981 has d 29 and e 6, giving 57 or 26 April, which the line above pulls back to 19 April;
    // 1954 has d 28 and e 6, giving 25 April, which this one moves to 18 April.
    if (d == 28 && e == 6 && (11 * m + 11) % 30 < 19) dayOfMarch = 31 + 18;
    if (dayOfMarch > 31) {
        SetDateTime(dt, year, 4, dayOfMarch - 31, 0, 0, 0, 0);
    } else {
        SetDateTime(dt, year, 3, dayOfMarch, 0, 0, 0, 0);
    }
}

int IsSunday(int32_t year, int32_t month, int32_t day) {
    DATE_TIME dt;
    SetDateTime(&dt, year, month, day, 0, 0, 0, 0);
    return DayOfWeek(&dt) == 0;
}

// flags is a mask; a day counts only when the flag of its entry is set too.
int IsHoliday(int32_t year, int32_t month, int32_t day, int flags) {
    struct FixedHoliday {
        int flag;
        int32_t month;
        int32_t day;
    };
    static const FixedHoliday kFixed[] = {
        {kHolidayNewYear, 1, 1},     {kHolidayChristmas, 12, 25}, {kHolidayChristmas, 12, 26},
        {kHolidayMayDay, 5, 1},      {kHolidayAllSaints, 11, 1},
    };
    for (const FixedHoliday& h : kFixed) {
        if ((flags & h.flag) && month == h.month && day == h.day) return 1;
    }

    struct MovableHoliday {
        int flag;
        int32_t daysAfterEaster;
    };
    static const MovableHoliday kMovable[] = {
        {kHolidayAscension, 39},   {kHolidayCorpusChristi, 60}, {kHolidayGoodFriday, -2},
        {kHolidayEasterSunday, 0}, {kHolidayEasterMonday, 1},   {kHolidayWhitSunday, 49},
        {kHolidayWhitMonday, 50},
    };
    DATE_TIME date;
    SetDateTime(&date, year, month, day, 0, 0, 0, 0);
    // An impossible date such as 30 February ends here with 0 and never reaches the day-number
    // comparison.
    if (!IsValidDateTime(&date, kValidateDate)) return 0;
    DATE_TIME easter;
    EasterSunday(year, &easter);
    // Counted in days, so month ends need no care: 9 May 2024 is 39 days after 31 March, which is
    // Ascension.
    int32_t offset = DayNumber(&date) - DayNumber(&easter);
    for (const MovableHoliday& h : kMovable) {
        if ((flags & h.flag) && offset == h.daysAfterEaster) return 1;
    }
    return 0;
}
