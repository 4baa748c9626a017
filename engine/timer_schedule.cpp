/*
 * Decides in two stages whether a moment falls into a slot: the date must pass the frame and the
 * day rule, then the time mode builds the slot's start on that same date. The search for the quiet
 * end goes through the same stages and gives the moment up to which no untaken slot can begin. No
 * state is kept between calls, so the caller has to pass in the slot it has already taken. Both
 * searches must agree on where slots begin, or a timer could sleep past one.
 */
#include "engine/timer_schedule.h"

#include "engine/keywords.h"
#include "engine/time_units.h"

namespace {

int InList(const int32_t* list, int32_t value) {
    for (int i = 0; i < TimerListSlots; ++i) {
        if (list[i] != 0 && list[i] == value) return 1;
    }
    return 0;
}

int FrameAdmits(const TIMER_SCHEDULE* schedule, const DATE_TIME* now) {
    switch (schedule->frameMode) {
    case FrameAnyDate: return 1;
    case FrameDateRange:
        // Both end dates are included, so equal dates admit that one day and a start after the end
        // admits none.
        return CompareDates(&schedule->dateFrom, now) <= 0 && CompareDates(now, &schedule->dateTo) <= 0;
    default: return 0;
    }
}

int MonthWeekdayAdmits(const TIMER_SCHEDULE* schedule, const DATE_TIME* now) {
    const int32_t flag = WeekdayFlag(now);
    // Says which occurrence of its weekday in the month the day is: the 15th gives 14 / 7 + 1 = 3,
    // and days 29 to 31 give 5.
    const int32_t index = (now->day - 1) / 7 + 1;
    for (int i = 0; i < TimerListSlots; ++i) {
        // The two lists are read in pairs, so a 0 in either one switches the pair off.
        if (schedule->monthWeekdayFlags[i] == 0 || schedule->monthWeekdayIndexes[i] == 0) continue;
        if (schedule->monthWeekdayFlags[i] == flag && schedule->monthWeekdayIndexes[i] == index)
            return 1;
    }
    return 0;
}

int YearDateAdmits(const TIMER_SCHEDULE* schedule, const DATE_TIME* now) {
    for (int i = 0; i < TimerListSlots; ++i) {
        if (schedule->yearMonths[i] == 0 || schedule->yearDays[i] == 0) continue;
        if (schedule->yearMonths[i] == now->month && schedule->yearDays[i] == now->day) return 1;
    }
    return 0;
}

int DayAdmits(const TIMER_SCHEDULE* schedule, const DATE_TIME* now) {
    switch (schedule->dayMode) {
    case DayEvery: return 1;
    case DayEveryNth:
        // Counts from the 1st of each month: with days at 3, the 1st, 4th and 7th pass, and the
        // count starts anew next month. The test for 0 has to come first, as it guards the
        // division.
        return schedule->days != 0 && (now->day - 1) % schedule->days == 0;
    case DayWeekdays: return (schedule->weekdays & WeekdayFlag(now)) != 0;
    case DayMonthDays: return InList(schedule->monthDays, now->day);
    case DayMonthWeekdays: return MonthWeekdayAdmits(schedule, now);
    case DayYearDates: return YearDateAdmits(schedule, now);
    default: return 0;
    }
}

DATE_TIME AtTimeOfDay(const DATE_TIME* date, const DATE_TIME* time) {
    DATE_TIME moment = *date;
    moment.hour = time->hour;
    moment.minute = time->minute;
    moment.second = time->second;
    moment.millisecond = 0;
    return moment;
}

// Once a day: the minute from TimeFix on, both ends included. The window is
// built on today's date, so it never reaches into the next day.
int FixedSlot(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, DATE_TIME* slot) {
    DATE_TIME start = AtTimeOfDay(now, &schedule->timeFix);
    DATE_TIME end = start;
    AddToDateTime(&end, 0, 0, 0, 0, 0, 60);
    // With timeFix at 12:00:00, both 12:00:00 and 12:01:00 are inside and 12:01:01 is not.
    if (CompareDateTimes(now, &start) < 0 || CompareDateTimes(now, &end) > 0) return 0;
    *slot = start;
    return 1;
}

int64_t StepSeconds(int32_t count, int32_t unit) {
    switch (unit) {
    case UnitSeconds: return count;
    case UnitMinutes: return int64_t{count} * 60;
    // Widened before multiplying: 1000000 hours are 3600000000 seconds, more than an int32_t
    // holds.
    case UnitHours: return int64_t{count} * 3600;
    default: return 0;
    }
}

DATE_TIME TodayAtSecond(const DATE_TIME* now, int64_t secondOfDay) {
    DATE_TIME moment = *now;
    // The narrowing holds because callers pass only seconds that lie within the day.
    TimeFromSecondsOfDay(static_cast<int32_t>(secondOfDay), &moment);
    moment.millisecond = 0;
    return moment;
}

// Repeated: the step-long slot from TimeFrom that holds now.
int RepeatedSlot(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, DATE_TIME* slot) {
    // Passing now twice keeps its date and time but drops the milliseconds, so a fraction of a
    // second cannot push it past timeTo.
    DATE_TIME time = AtTimeOfDay(now, now);
    if (CompareTimes(&time, &schedule->timeFrom) < 0 || CompareTimes(&time, &schedule->timeTo) > 0)
        return 0;
    const int64_t step = StepSeconds(schedule->timeRepCount, schedule->timeRepUnit);
    // Units that cannot step give 0 and end here, before the division below.
    if (step <= 0) return 0;
    const int64_t from = SecondsOfDay(&schedule->timeFrom);
    // Whole steps since timeFrom, rounded down: from 08:00 in steps of 4 hours, 13:30 gives 19800
    // / 14400 = 1, so the slot starts at 12:00.
    const int64_t k = (SecondsOfDay(&time) - from) / step;
    *slot = TodayAtSecond(now, from + k * step);
    return 1;
}

DATE_TIME NextDayStart(const DATE_TIME* now) {
    DATE_TIME start = TodayAtSecond(now, 0);
    AddToDateTime(&start, 0, 0, 1, 0, 0, 0);
    return start;
}

bool IsTaken(const DATE_TIME* slot, const DATE_TIME* taken) {
    return taken != nullptr && CompareDateTimes(slot, taken) == 0;
}

// Mirrors FixedSlot: the one window of the day is before now, holds now, or
// lies ahead.
int FixedQuietEnd(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, const DATE_TIME* taken,
                  DATE_TIME* until) {
    DATE_TIME start = AtTimeOfDay(now, &schedule->timeFix);
    if (CompareDateTimes(now, &start) < 0) {
        *until = start;
        return 1;
    }
    DATE_TIME slot;
    // From the start on, the day is quiet if the window is over or its slot is taken; either way
    // nothing more comes before midnight.
    if (FixedSlot(schedule, now, &slot) && !IsTaken(&slot, taken)) return 0;
    *until = NextDayStart(now);
    return 1;
}

// Mirrors RepeatedSlot: the slots of the day start at TimeFrom and every
// step after it up to TimeTo.
int RepeatedQuietEnd(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, const DATE_TIME* taken,
                     DATE_TIME* until) {
    const int64_t step = StepSeconds(schedule->timeRepCount, schedule->timeRepUnit);
    const DATE_TIME time = AtTimeOfDay(now, now);
    if (step <= 0 || CompareTimes(&time, &schedule->timeTo) > 0) {
        *until = NextDayStart(now);
        return 1;
    }
    const int64_t from = SecondsOfDay(&schedule->timeFrom);
    if (CompareTimes(&time, &schedule->timeFrom) < 0) {
        *until = TodayAtSecond(now, from);
        return 1;
    }
    DATE_TIME slot;
    // The checks above leave a positive step and a time within the range, so a slot holds now, and
    // only a taken one leaves quiet time to measure.
    if (!RepeatedSlot(schedule, now, &slot) || !IsTaken(&slot, taken)) return 0;
    const int64_t next = SecondsOfDay(&slot) + step;
    // The next start must still be today and not past timeTo. From 08:00 to 18:00 in steps of 4
    // hours, 20:00 would follow the taken 16:00 slot, so the quiet lasts until midnight.
    if (next >= 24 * 3600 || next > SecondsOfDay(&schedule->timeTo)) {
        *until = NextDayStart(now);
        return 1;
    }
    *until = TodayAtSecond(now, next);
    return 1;
}

}  // namespace

int FindScheduleQuietEnd(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, const DATE_TIME* taken,
                         DATE_TIME* until) {
    // Whether a day is admitted depends on its date alone.
    if (!ScheduleAdmitsDay(schedule, now)) {
        *until = NextDayStart(now);
        return 1;
    }
    switch (schedule->timeMode) {
    case TimeOnceAt: return FixedQuietEnd(schedule, now, taken, until);
    case TimeRepeated: return RepeatedQuietEnd(schedule, now, taken, until);
    // An unknown mode is quiet for the day, in agreement with FindScheduleSlot, which finds no
    // slot for it.
    default: *until = NextDayStart(now); return 1;
    }
}

int ScheduleAdmitsDay(const TIMER_SCHEDULE* schedule, const DATE_TIME* now) {
    return FrameAdmits(schedule, now) && DayAdmits(schedule, now) ? 1 : 0;
}

int FindScheduleSlot(const TIMER_SCHEDULE* schedule, const DATE_TIME* now, DATE_TIME* slot) {
    if (!ScheduleAdmitsDay(schedule, now)) return 0;
    switch (schedule->timeMode) {
    case TimeOnceAt: return FixedSlot(schedule, now, slot);
    case TimeRepeated: return RepeatedSlot(schedule, now, slot);
    default: return 0;
    }
}
