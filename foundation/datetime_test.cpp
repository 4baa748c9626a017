/*
 * Pins the calendar arithmetic: day numbers and weekdays, month and century lengths, validation,
 * comparison, adding, differences and copying of parts. Most tests build records with
 * MakeDateTime, run one function and compare the outcome through AllFields. The day number is the
 * common thread: an invalid date counts as day 0, 1 January 1600, and that shows again in
 * DayOfWeek, NextDay and AddToDateTime. Several cases fix behaviour a caller has to allow for,
 * such as hours past 23 or a 31 February left by adding a month.
 */
#include "foundation/datetime.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/datetime_test_support.h"
#include "foundation/strings.h"

namespace {

// A date with its expected day number and weekday. Number 0 is a Saturday, so the two columns must
// agree as weekday = (number + 6) % 7: 366 gives 372 % 7 = 1, a Monday.
struct DayCase {
    int32_t year, month, day;
    int32_t number;
    int weekday;
};

// Century starts (1600 and 2000 leap, 1700 and 1900 not), the days around
// 29 February, and the last valid day.
const DayCase kDays[] = {
    {1600, 1, 1, 0, 6},         {1600, 2, 29, 59, 2},       {1600, 3, 1, 60, 3},
    {1600, 12, 31, 365, 0},     {1601, 1, 1, 366, 1},       {1700, 1, 1, 36525, 5},
    {1700, 2, 28, 36583, 0},    {1700, 3, 1, 36584, 1},     {1800, 1, 1, 73049, 3},
    {1900, 1, 1, 109573, 1},    {1900, 3, 1, 109632, 4},    {2000, 1, 1, 146097, 6},
    {2000, 2, 29, 146156, 2},   {2000, 3, 1, 146157, 3},    {2001, 1, 1, 146463, 1},
    {2100, 3, 1, 182681, 1},    {9999, 12, 31, 3068036, 5},
};

TEST(DayNumber, KnownDaysAndWeekdays) {
    for (const DayCase& c : kDays) {
        // The time of day is set to show that it changes neither the number nor the weekday; the
        // way back from the number gives midnight.
        DATE_TIME dt = MakeDateTime(c.year, c.month, c.day, 13, 14, 15, 16);
        SCOPED_TRACE(AllFields(dt));
        EXPECT_EQ(DayNumber(&dt), c.number);
        EXPECT_EQ(DayOfWeek(&dt), c.weekday);
        DATE_TIME back;
        DateFromDayNumber(c.number, &back);
        EXPECT_EQ(AllFields(back), AllFields(MakeDateTime(c.year, c.month, c.day)));
    }
}

// Each start covers a little over eight years, so the run from 1896 crosses 1900, which has no
// leap day, and the one from 1996 crosses 2000, which has. The run from 9996 stops at 3068036, the
// number of 31 December 9999.
TEST(DayNumber, RoundTripsEveryDayAroundTheEdges) {
    const int32_t starts[] = {1600, 1696, 1796, 1896, 1996, 2096, 2396, 9996};
    for (int32_t startYear : starts) {
        DATE_TIME start = MakeDateTime(startYear, 1, 1);
        int32_t first = DayNumber(&start);
        int previousWeekday = DayOfWeek(&start);
        for (int32_t n = first + 1; n < first + 8 * 366 && n <= 3068036; ++n) {
            DATE_TIME dt;
            DateFromDayNumber(n, &dt);
            // ASSERT ends the test at the first bad day; one wrong leap rule would otherwise
            // report thousands of them.
            ASSERT_TRUE(IsValidDateTime(&dt, kValidateDate | kValidateTime)) << AllFields(dt);
            ASSERT_EQ(DayNumber(&dt), n) << AllFields(dt);
            // Weekdays are checked against the day before, so a slip shows on the day it happens;
            // Saturday wraps as (6 + 1) % 7 = 0.
            ASSERT_EQ(DayOfWeek(&dt), (previousWeekday + 1) % 7) << AllFields(dt);
            previousWeekday = DayOfWeek(&dt);
        }
    }
}

// Day number 0 therefore means either 1 January 1600 or an invalid date, and a caller who must
// tell them apart has to validate first. NextDay moves from day 0 to day 1, which is 2 January
// 1600.
TEST(DayNumber, InvalidDatesCountAsTheFirstDay) {
    const DATE_TIME invalid[] = {MakeDateTime(2023, 2, 29), MakeDateTime(1900, 2, 29), MakeDateTime(2024, 4, 31),
                                 MakeDateTime(2024, 13, 1), MakeDateTime(2024, 0, 1),  MakeDateTime(2024, 1, 0),
                                 MakeDateTime(1599, 12, 31), MakeDateTime(10000, 1, 1)};
    for (DATE_TIME dt : invalid) {
        SCOPED_TRACE(AllFields(dt));
        EXPECT_EQ(DayNumber(&dt), 0);
        EXPECT_EQ(DayOfWeek(&dt), 6);
        NextDay(&dt);
        EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(1600, 1, 2)));
    }
    DATE_TIME dt;
    // A negative number is taken as day 0.
    DateFromDayNumber(-5, &dt);
    EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(1600, 1, 1)));
}

// The time is dropped, not carried: 23:59:59.999 on the last day of 2023 becomes midnight of 1
// January 2024.
TEST(DayNumber, NextDayCrossesMonthAndYearAndClearsTheTime) {
    DATE_TIME dt = MakeDateTime(2023, 12, 31, 23, 59, 59, 999);
    NextDay(&dt);
    EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(2024, 1, 1)));
    dt = MakeDateTime(2024, 2, 28, 8);
    NextDay(&dt);
    EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(2024, 2, 29)));
}

// The century from 1600 has 25 leap years, 36500 + 25 days; the one from 1700 has 24, since 1700
// is not a leap year. A month outside 1..12 counts 30 days.
TEST(Calendar, MonthYearAndCenturyLengths) {
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 0), 30);
    EXPECT_EQ(DaysInMonth(2024, 13), 30);
    EXPECT_EQ(DaysInYear(1900), 365);
    EXPECT_EQ(DaysInYear(2000), 366);
    EXPECT_EQ(DaysInCentury(1600), 36525);
    EXPECT_EQ(DaysInCentury(1700), 36524);
}

// 90061 seconds become 25:01:01 on the same date: the hour runs past 23 and no day is added. The
// millisecond is cleared from 500 to 0.
TEST(Calendar, SecondsOfDayAreNotWrapped) {
    DATE_TIME dt = MakeDateTime(2024, 1, 1, 0, 0, 0, 500);
    TimeFromSecondsOfDay(25 * 3600 + 61, &dt);
    EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(2024, 1, 1, 25, 1, 1)));
    EXPECT_EQ(SecondsOfDay(&dt), 25 * 3600 + 61);
}

// The date and time flags work independently, so a record with hour 24 is refused only when
// kValidateTime is given, and with no flags even an all-zero date with hour -1 passes.
TEST(IsValidDateTime, FlagsSelectWhatIsChecked) {
    struct Case {
        DATE_TIME dt;
        int flags;
        int valid;
    } const cases[] = {
        {MakeDateTime(2024, 1, 31, 10), kValidateDate, 1},
        {MakeDateTime(2024, 1, 31, 10), kValidateDate | kValidateDayUpTo30, 0},
        {MakeDateTime(2024, 2, 30, 10), kValidateDate | kValidateDayUpTo30, 1},
        {MakeDateTime(2024, 2, 30, 10), kValidateDate, 0},
        {MakeDateTime(2024, 2, 30, 10), kValidateDayUpTo30, 1},  // no date check without flag 1
        {MakeDateTime(2024, 2, 1, 24), kValidateTime, 0},
        {MakeDateTime(2024, 2, 1, 23, 59, 59, 999), kValidateTime, 1},
        {MakeDateTime(2024, 2, 1, 0, 0, 0, 1000), kValidateTime, 0},
        {MakeDateTime(2024, 2, 1, 0, 60), kValidateTime, 0},
        {MakeDateTime(2024, 2, 1, 0, 0, -1), kValidateTime, 0},
        {MakeDateTime(0, 0, 0, -1), 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidDateTime(&c.dt, c.flags), c.valid) << AllFields(c.dt) << " flags " << c.flags;
    }
}

// The date decides before the time, so 23:00 on 5 May sorts before 10:00 on 6 May. A null argument
// gives 0, the same answer as equal records.
TEST(Compare, DateFirstThenTimeToTheMillisecond) {
    DATE_TIME a = MakeDateTime(2024, 5, 6, 10, 0, 0, 0);
    DATE_TIME b = MakeDateTime(2024, 5, 6, 10, 0, 0, 500);
    EXPECT_EQ(CompareTimes(&a, &b), -1);
    EXPECT_EQ(CompareDates(&a, &b), 0);
    EXPECT_EQ(CompareDateTimes(&b, &a), 1);
    DATE_TIME earlierDayLaterTime = MakeDateTime(2024, 5, 5, 23);
    EXPECT_EQ(CompareDateTimes(&earlierDayLaterTime, &a), -1);
    DATE_TIME nextYear = MakeDateTime(2025, 1, 1);
    EXPECT_EQ(CompareDates(&nextYear, &a), 1);
    EXPECT_EQ(CompareDates(nullptr, &a), 0);
    EXPECT_EQ(CompareTimes(&a, nullptr), 0);
    EXPECT_EQ(CompareDateTimes(&a, &a), 0);
}

// Minus 25 hours from 1 March 2024 00:30 goes back over 29 February to 28 February 23:30. One year
// and 14 months from January 2024 make month 15 of 2025, which carries to March 2026. The
// millisecond stays as it was, as the 48-hour case with 250 shows.
TEST(AddToDateTime, CarriesAndBorrows) {
    struct Case {
        DATE_TIME start;
        int32_t years, months, days, hours, minutes, seconds;
        DATE_TIME expected;
    } const cases[] = {
        {MakeDateTime(2023, 12, 31, 23, 59, 30), 0, 0, 0, 0, 0, 45, MakeDateTime(2024, 1, 1, 0, 0, 15)},
        {MakeDateTime(2024, 1, 15), 0, -1, 0, 0, 0, 0, MakeDateTime(2023, 12, 15)},
        {MakeDateTime(2024, 3, 1, 0, 30), 0, 0, 0, -25, 0, 0, MakeDateTime(2024, 2, 28, 23, 30)},
        {MakeDateTime(2024, 1, 1), 0, 0, 0, 0, 0, -1, MakeDateTime(2023, 12, 31, 23, 59, 59)},
        {MakeDateTime(2024, 12, 15), 0, 1, 0, 0, 0, 0, MakeDateTime(2025, 1, 15)},
        {MakeDateTime(2024, 1, 15), 0, -13, 0, 0, 0, 0, MakeDateTime(2022, 12, 15)},
        {MakeDateTime(2024, 1, 1, 22, 45), 0, 0, 0, 0, 90, 0, MakeDateTime(2024, 1, 2, 0, 15)},
        {MakeDateTime(2024, 1, 1), 0, 0, 366, 0, 0, 0, MakeDateTime(2025, 1, 1)},
        {MakeDateTime(2024, 3, 1, 12), 0, 0, -1, 0, 0, 0, MakeDateTime(2024, 2, 29, 12)},
        {MakeDateTime(2024, 1, 1), 1, 14, 0, 0, 0, 0, MakeDateTime(2026, 3, 1)},
        {MakeDateTime(2024, 1, 1, 0, 0, 0, 250), 0, 0, 0, 0, 0, 3600 * 48, MakeDateTime(2024, 1, 3, 0, 0, 0, 250)},
        // The day is never clamped to the month's end.
        {MakeDateTime(2024, 1, 31), 0, 1, 0, 0, 0, 0, MakeDateTime(2024, 2, 31)},
        {MakeDateTime(2024, 2, 29), 1, 0, 0, 0, 0, 0, MakeDateTime(2025, 2, 29)},
        // Days added to an invalid date count from 1 January 1600.
        {MakeDateTime(2023, 2, 30, 6), 0, 0, 1, 0, 0, 0, MakeDateTime(1600, 1, 2, 6)},
    };
    for (const Case& c : cases) {
        DATE_TIME dt = c.start;
        AddToDateTime(&dt, c.years, c.months, c.days, c.hours, c.minutes, c.seconds);
        EXPECT_EQ(AllFields(dt), AllFields(c.expected)) << "from " << AllFields(c.start);
    }
}

// After adding months or years a caller has to validate before using the day number: 31 February
// 2024 would count as day 0.
TEST(AddToDateTime, UnclampedMonthEndIsRefusedByValidation) {
    DATE_TIME dt = MakeDateTime(2024, 1, 31);
    AddToDateTime(&dt, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(IsValidDateTime(&dt, kValidateDate), 0);
    EXPECT_EQ(DayNumber(&dt), 0);
}

// The order of the arguments does not matter and no sign is returned: the second case has the
// earlier date first. In the first case 0 - 23 hours borrows a day and gives 1 hour; the days, 1 -
// 28 - 1 = -28, borrow February's 29 and give 1. The result is a span, so its month and day may be
// 0.
TEST(DateTimeDifference, LaterMinusEarlierWithBorrows) {
    struct Case {
        DATE_TIME a, b, expected;
    } const cases[] = {
        // Borrowing a day uses the length of the earlier date's month.
        {MakeDateTime(2024, 3, 1), MakeDateTime(2024, 2, 28, 23), MakeDateTime(0, 0, 1, 1)},
        {MakeDateTime(2023, 1, 1, 0, 0, 0, 0), MakeDateTime(2024, 1, 1, 0, 0, 0, 1), MakeDateTime(1, 0, 0, 0, 0, 0, 1)},
        {MakeDateTime(2024, 1, 1, 0, 0, 1), MakeDateTime(2023, 12, 31, 23, 59, 59, 500),
         MakeDateTime(0, 0, 0, 0, 0, 1, 500)},
    };
    for (const Case& c : cases) {
        DATE_TIME out;
        DateTimeDifference(&c.a, &c.b, &out);
        EXPECT_EQ(AllFields(out), AllFields(c.expected)) << AllFields(c.a) << " vs " << AllFields(c.b);
    }
}

// Every source field differs from the target's, so a field left out of either half shows. The
// millisecond belongs to the time part.
TEST(Record, CopyPartsAndClear) {
    DATE_TIME target = MakeDateTime(2000, 1, 2, 3, 4, 5, 6);
    DATE_TIME source = MakeDateTime(2024, 7, 8, 9, 10, 11, 12);
    CopyDatePart(&target, &source);
    EXPECT_EQ(AllFields(target), AllFields(MakeDateTime(2024, 7, 8, 3, 4, 5, 6)));
    CopyTimePart(&target, &source);
    EXPECT_EQ(AllFields(target), AllFields(source));
    ClearDateTime(&target);
    EXPECT_EQ(AllFields(target), AllFields(MakeDateTime(0, 0, 0)));
}

}  // namespace
