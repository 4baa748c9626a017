// A timer's calendar and clock schedule as a plain record, and the rule that
// says whether a moment falls into one of its slots. Nothing here reads the
// clock: the caller passes the moment, so the rule is judged the same way in
// every build and for any day of the year.
#pragma once

#include <cstdint>

#include "foundation/datetime.h"

enum { TimerListSlots = 10 };

enum TIMER_FRAME_MODE { FrameAnyDate = 1, FrameDateRange = 3 };

enum TIMER_DAY_MODE {
    DayEvery = 1,
    DayEveryNth = 2,
    DayWeekdays = 3,
    DayMonthDays = 4,
    DayMonthWeekdays = 5,
    DayYearDates = 6,
};

enum TIMER_TIME_MODE { TimeOnceAt = 1, TimeRepeated = 2 };

struct TIMER_SCHEDULE {
    int32_t frameMode = FrameAnyDate;
    int32_t dayMode = DayEvery;
    int32_t timeMode = TimeOnceAt;
    DATE_TIME dateFrom = {1, 1, 2000, 0, 0, 0, 0};
    DATE_TIME dateTo = {31, 12, 2010, 0, 0, 0, 0};
    int32_t days = 3;
    int32_t weekdays = 0;  // WEEKDAY_FLAG bits
    // A 0 entry in any list matches nothing.
    int32_t monthDays[TimerListSlots] = {1};
    int32_t monthWeekdayFlags[TimerListSlots] = {1};
    int32_t monthWeekdayIndexes[TimerListSlots] = {1};
    int32_t yearMonths[TimerListSlots] = {1};
    int32_t yearDays[TimerListSlots] = {1};
    // Only the time of day counts in these three.
    DATE_TIME timeFix = {1, 1, 2000, 12, 0, 0, 0};
    DATE_TIME timeFrom = {1, 1, 2000, 0, 0, 0, 0};
    DATE_TIME timeTo = {1, 1, 2000, 23, 59, 59, 0};
    int32_t timeRepCount = 4;
    int32_t timeRepUnit = 3;  // TIME_UNIT; only seconds, minutes and hours step
};

// 1 when both the date frame and the day rule admit the date of now.
int ScheduleAdmitsDay(const TIMER_SCHEDULE* schedule, const DATE_TIME* now);

// 1 when now falls into a slot of the schedule, with the slot's start in
// slot; 0 otherwise (slot untouched). A schedule whose values make no sense
// has no slot at all.
int FindScheduleSlot(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, DATE_TIME* slot);

// How long the schedule stays quiet from now on: 1 when no moment from now
// until before until (the later moments of now's day, or the next day's
// start) falls into a slot other than taken (null when none is taken), so a
// timer checked then would not fire; 0 when now falls into a slot not yet
// taken. Both moments are local times of whole seconds; a clock that is set
// back before now has to ask again.
int FindScheduleQuietEnd(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, const DATE_TIME* taken,
                         DATE_TIME* until);
