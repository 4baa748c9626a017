// Day numbers, validity, comparison and arithmetic of DATE_TIME.
#include <cstdint>

#include "foundation/datetime.h"

namespace {

// Day number 0 is 1 January of this year; DateFromDayNumber steps whole centuries from it, which
// works only from a multiple of 100.
constexpr int32_t kFirstYear = 1600;

int IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Sign(int32_t a, int32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Floor division, so that negative amounts borrow from the next field.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    int64_t q = value / divisor;
    // C++ division truncates toward zero: -1 / 60 gives 0 and is lowered to -1, which leaves
    // second 59 and borrows a minute. The divisor must be positive.
    if (value % divisor != 0 && value < 0) --q;
    return q;
}

}  // namespace

void SetDateTime(DATE_TIME* dt, int32_t year, int32_t month, int32_t day, int32_t hour,
                 int32_t minute, int32_t second, int32_t millisecond) {
    dt->year = year;
    dt->month = month;
    dt->day = day;
    dt->hour = hour;
    dt->minute = minute;
    dt->second = second;
    dt->millisecond = millisecond;
}

void ClearDateTime(DATE_TIME* dt) {
    SetDateTime(dt, 0, 0, 0, 0, 0, 0, 0);
}

void CopyDatePart(DATE_TIME* target, const DATE_TIME* source) {
    target->year = source->year;
    target->month = source->month;
    target->day = source->day;
}

void CopyTimePart(DATE_TIME* target, const DATE_TIME* source) {
    target->hour = source->hour;
    target->minute = source->minute;
    target->second = source->second;
    target->millisecond = source->millisecond;
}

int32_t DaysInYear(int32_t year) {
    return IsLeapYear(year) ? 366 : 365;
}

// The year must be a multiple of 100: the century from 1600 has 25 leap years, the one from 1700
// only 24, since 1700 is none.
int32_t DaysInCentury(int32_t year) {
    return year % 400 == 0 ? 36525 : 36524;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range, as in a cleared record, still gets a positive length, so the day loop
    // of DateTimeDifference ends.
    if (month < 1 || month > 12) return 30;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

int IsValidDateTime(const DATE_TIME* dt, int flags) {
    if (flags & kValidateDate) {
        if (dt->year < kFirstYear || dt->year > 9999) return 0;
        if (dt->month < 1 || dt->month > 12) return 0;
        // With the flag each month has 30 days: 30 February passes, 31 January fails.
        int32_t limit = (flags & kValidateDayUpTo30) ? 30 : DaysInMonth(dt->year, dt->month);
        if (dt->day < 1 || dt->day > limit) return 0;
    }
    if (flags & kValidateTime) {
        if (dt->hour < 0 || dt->hour > 23) return 0;
        if (dt->minute < 0 || dt->minute > 59) return 0;
        if (dt->second < 0 || dt->second > 59) return 0;
        if (dt->millisecond < 0 || dt->millisecond > 999) return 0;
    }
    return 1;
}

// An invalid date answers 0, the same as 1 January 1600, so callers that must tell them apart
// validate first.
int32_t DayNumber(const DATE_TIME* dt) {
    if (!IsValidDateTime(dt, kValidateDate)) return 0;
    int32_t n = dt->day - 1;
    for (int32_t m = 1; m < dt->month; ++m) n += DaysInMonth(dt->year, m);
    if (dt->year > kFirstYear) {
        // Leap days from 1600 up to the year before; 1600 itself is one.
        int32_t a = dt->year - 1601;
        // For 1 January 2001 a is 400: 1 + 100 - 4 + 1 = 98 leap days on top of 365 * 401 give
        // 146463.
        n += 365 * (dt->year - kFirstYear) + 1 + a / 4 - a / 100 + a / 400;
    }
    return n;
}

// Takes off whole centuries, years and months in turn; what is left is the zero-based day. 366
// uses up 1600 and gives 1 January 1601, while 365 stays on 31 December 1600. The time is set to
// midnight, and negative numbers give 1 January 1600.
void DateFromDayNumber(int32_t dayNumber, DATE_TIME* dt) {
    SetDateTime(dt, kFirstYear, 1, 1, 0, 0, 0, 0);
    if (dayNumber <= 0) return;
    int32_t n = dayNumber;
    while (n >= DaysInCentury(dt->year)) {
        n -= DaysInCentury(dt->year);
        dt->year += 100;
    }
    while (n >= DaysInYear(dt->year)) {
        n -= DaysInYear(dt->year);
        dt->year += 1;
    }
    while (n >= DaysInMonth(dt->year, dt->month)) {
        n -= DaysInMonth(dt->year, dt->month);
        dt->month += 1;
    }
    dt->day = 1 + n;
}

// 0 is Sunday: day number 0 was a Saturday and gives 6, as does an invalid date.
int DayOfWeek(const DATE_TIME* dt) {
    return (DayNumber(dt) + 6) % 7;
}

// The time of day is lost, because DateFromDayNumber resets it to midnight.
void NextDay(DATE_TIME* dt) {
    DateFromDayNumber(DayNumber(dt) + 1, dt);
}

int32_t SecondsOfDay(const DATE_TIME* dt) {
    return dt->hour * 3600 + dt->minute * 60 + dt->second;
}

void TimeFromSecondsOfDay(int32_t seconds, DATE_TIME* dt) {
    dt->hour = seconds / 3600;
    dt->minute = seconds % 3600 / 60;
    dt->second = seconds % 60;
    dt->millisecond = 0;
}

// A null record compares as equal, here and in the two comparisons below.
int CompareDates(const DATE_TIME* a, const DATE_TIME* b) {
    if (a == nullptr || b == nullptr) return 0;
    if (a->year != b->year) return Sign(a->year, b->year);
    if (a->month != b->month) return Sign(a->month, b->month);
    return Sign(a->day, b->day);
}

int CompareTimes(const DATE_TIME* a, const DATE_TIME* b) {
    if (a == nullptr || b == nullptr) return 0;
    if (a->hour != b->hour) return Sign(a->hour, b->hour);
    if (a->minute != b->minute) return Sign(a->minute, b->minute);
    if (a->second != b->second) return Sign(a->second, b->second);
    return Sign(a->millisecond, b->millisecond);
}

int CompareDateTimes(const DATE_TIME* a, const DATE_TIME* b) {
    int result = CompareDates(a, b);
    return result != 0 ? result : CompareTimes(a, b);
}

// The result is an amount, not a date, and the order of a and b does not matter. Both must be
// non-null. It is built in a local record and stored last, so out may be a or b.
void DateTimeDifference(const DATE_TIME* a, const DATE_TIME* b, DATE_TIME* out) {
    const DATE_TIME* later = CompareDateTimes(a, b) > 0 ? a : b;
    const DATE_TIME* earlier = later == a ? b : a;
    DATE_TIME d;
    SetDateTime(&d, later->year - earlier->year, later->month - earlier->month,
                later->day - earlier->day, later->hour - earlier->hour,
                later->minute - earlier->minute, later->second - earlier->second,
                later->millisecond - earlier->millisecond);
    int32_t monthDays = DaysInMonth(earlier->year, earlier->month);
    // Borrowing runs from the smallest field up, since each step may push the next field below
    // zero.
    while (d.millisecond < 0) { d.millisecond += 1000; d.second -= 1; }
    while (d.second < 0) { d.second += 60; d.minute -= 1; }
    while (d.minute < 0) { d.minute += 60; d.hour -= 1; }
    while (d.hour < 0) { d.hour += 24; d.day -= 1; }
    // A borrowed month has the length of the earlier date's month: 31 January to 1 March 2023
    // starts as 2 months and -30 days and ends as 1 month and 1 day.
    while (d.day < 0) { d.day += monthDays; d.month -= 1; }
    while (d.month < 0) { d.month += 12; d.year -= 1; }
    *out = d;
}

void AddToDateTime(DATE_TIME* dt, int32_t years, int32_t months, int32_t days, int32_t hours,
                   int32_t minutes, int32_t seconds) {
    // 64-bit sums: a large amount must carry, not overflow.
    int64_t value = int64_t{dt->second} + seconds;
    int64_t carry = FloorDiv(value, 60);
    dt->second = static_cast<int32_t>(value - carry * 60);

    value = int64_t{dt->minute} + minutes + carry;
    carry = FloorDiv(value, 60);
    dt->minute = static_cast<int32_t>(value - carry * 60);

    value = int64_t{dt->hour} + hours + carry;
    carry = FloorDiv(value, 24);
    dt->hour = static_cast<int32_t>(value - carry * 24);

    int64_t dayShift = int64_t{days} + carry;
    // Without a shift the date stays untouched; the round trip through DayNumber would turn an
    // invalid one into 1 January 1600.
    if (dayShift != 0) {
        // DateFromDayNumber clears the time, so it fills a separate record and only the date is
        // copied back.
        DATE_TIME moved;
        DateFromDayNumber(static_cast<int32_t>(DayNumber(dt) + dayShift), &moved);
        CopyDatePart(dt, &moved);
    }

    value = int64_t{dt->month} + months;
    // Months count from 1, hence the shift by one: 13 carries a year and leaves 1, 12 carries
    // nothing, and 0 borrows a year and leaves 12.
    carry = FloorDiv(value - 1, 12);
    dt->month = static_cast<int32_t>(value - carry * 12);
    dt->year = static_cast<int32_t>(dt->year + years + carry);
}
