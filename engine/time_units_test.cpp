/*
 * Checks the unit arithmetic against written-out dates, from a start 30 seconds before New Year so
 * that a small step carries through every field up to the year, and checks the weekday flags on
 * four days of one January week.
 */
#include "engine/time_units.h"

#include <gtest/gtest.h>

#include "engine/keywords.h"

TEST(TimeUnits, AddCarriesAndMovesBack) {
    const struct {
        int32_t unit, count;
        DATE_TIME expected;
    } cases[] = {
        {UnitSeconds, 45, {1, 1, 2024, 0, 0, 15, 0}},
        {UnitMinutes, -1, {31, 12, 2023, 23, 58, 30, 0}},
        {UnitHours, 1, {1, 1, 2024, 0, 59, 30, 0}},
        {UnitDays, 1, {1, 1, 2024, 23, 59, 30, 0}},
        {UnitWeeks, -1, {24, 12, 2023, 23, 59, 30, 0}},
        {UnitMonths, 1, {31, 1, 2024, 23, 59, 30, 0}},
        {UnitQuarters, 1, {31, 3, 2024, 23, 59, 30, 0}},
        {UnitYears, -2, {31, 12, 2021, 23, 59, 30, 0}},
        {9, 5, {31, 12, 2023, 23, 59, 30, 0}},
        {0, 5, {31, 12, 2023, 23, 59, 30, 0}},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh date, so no result leaks into the next row. Units 9 and 0
        // have to leave it as it is.
        DATE_TIME date = {31, 12, 2023, 23, 59, 30, 0};
        AddTimeUnits(&date, c.unit, c.count);
        EXPECT_EQ(CompareDateTimes(&date, &c.expected), 0) << "unit " << c.unit;
    }
    // The day is not clamped: 31 January plus a month is day 31 of February,
    // as the calendar's own addition gives it.
    DATE_TIME january = {31, 1, 2024, 0, 0, 0, 0};
    DATE_TIME viaCalendar = january;
    AddTimeUnits(&january, UnitMonths, 1);
    AddToDateTime(&viaCalendar, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(CompareDateTimes(&january, &viaCalendar), 0);
}

TEST(TimeUnits, WeekdayFlagsFollowTheCalendar) {
    // Sunday and Saturday are the first and last entries of the flag table, so both of its ends
    // are covered.
    const struct {
        DATE_TIME date;
        int32_t flag;
    } cases[] = {
        {{7, 1, 2024, 0, 0, 0, 0}, FlagSunday},
        {{6, 1, 2024, 0, 0, 0, 0}, FlagSaturday},
        {{1, 1, 2024, 0, 0, 0, 0}, FlagMonday},
        {{5, 1, 2024, 0, 0, 0, 0}, FlagFriday},
    };
    for (const auto& c : cases) EXPECT_EQ(WeekdayFlag(&c.date), c.flag) << c.date.day;
}
