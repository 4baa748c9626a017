/*
 * Checks the Easter rule against listed dates and over the years 1600 to 9999, then the holiday
 * flags against the calendar of 2024. The flag test relies on no two of its holidays sharing a day
 * in that year, so clearing one flag must turn its day into an ordinary one.
 */
#include <gtest/gtest.h>

#include "foundation/datetime.h"

namespace {

TEST(EasterSunday, CorrectedAndOrdinaryYears) {
    struct Case {
        int32_t year, month, day;
    } const cases[] = {
        // The two corrections of the rule: without them these would fall on
        // 25 or 26 April.
        {1954, 4, 18}, {1981, 4, 19}, {2049, 4, 18}, {2076, 4, 19},
        {1600, 4, 2},  {1818, 3, 22}, {1943, 4, 25}, {2000, 4, 23},
        {2019, 4, 21}, {2024, 3, 31}, {2025, 4, 20}, {2285, 3, 22},
    };
    for (const Case& c : cases) {
        DATE_TIME dt;
        // A filled-in time of day shows that EasterSunday sets everything from hour to millisecond
        // to 0.
        SetDateTime(&dt, 1, 1, 1, 5, 5, 5, 5);
        EasterSunday(c.year, &dt);
        EXPECT_EQ(dt.year, c.year);
        EXPECT_EQ(dt.month, c.month) << c.year;
        EXPECT_EQ(dt.day, c.day) << c.year;
        EXPECT_EQ(dt.hour + dt.minute + dt.second + dt.millisecond, 0);
        EXPECT_TRUE(IsSunday(dt.year, dt.month, dt.day)) << c.year;
    }
}

TEST(EasterSunday, AlwaysASundayBetween22MarchAnd25April) {
    for (int32_t year = 1600; year <= 9999; ++year) {
        DATE_TIME dt;
        EasterSunday(year, &dt);
        ASSERT_EQ(DayOfWeek(&dt), 0) << year;
        // Days run on from March, so 25 April becomes 56, the upper bound checked below.
        int32_t dayOfMarch = dt.month == 3 ? dt.day : 31 + dt.day;
        ASSERT_GE(dayOfMarch, 22) << year;
        ASSERT_LE(dayOfMarch, 31 + 25) << year;
    }
}

TEST(IsHoliday, EachFlagSelectsItsDay) {
    // Easter 2024 is 31 March.
    struct Case {
        int flag;
        int32_t month, day;
    } const cases[] = {
        {kHolidayGoodFriday, 3, 29},    {kHolidayEasterSunday, 3, 31},
        {kHolidayEasterMonday, 4, 1},   {kHolidayAscension, 5, 9},
        {kHolidayWhitSunday, 5, 19},    {kHolidayWhitMonday, 5, 20},
        {kHolidayCorpusChristi, 5, 30}, {kHolidayNewYear, 1, 1},
        {kHolidayChristmas, 12, 25},    {kHolidayChristmas, 12, 26},
        {kHolidayMayDay, 5, 1},         {kHolidayAllSaints, 11, 1},
    };
    const int all = 0xFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(IsHoliday(2024, c.month, c.day, c.flag), 1);
        EXPECT_EQ(IsHoliday(2024, c.month, c.day, all & ~c.flag), 0);
    }
    EXPECT_EQ(IsHoliday(2024, 12, 24, all), 0);
    // The Saturday between Good Friday and Easter Sunday lies one day before Easter, an offset
    // that no entry has.
    EXPECT_EQ(IsHoliday(2024, 3, 30, all), 0);
    EXPECT_EQ(IsHoliday(2024, 2, 30, all), 0);
    EXPECT_EQ(IsSunday(2024, 5, 5), 1);
    EXPECT_EQ(IsSunday(2024, 5, 6), 0);
}

}  // namespace
