// Calendar arithmetic in the time units of timers, waits and age filters.
#pragma once

#include <cstdint>

#include "foundation/datetime.h"

// count units of TIME_UNIT unit (negative counts move back); another unit
// adds nothing.
void AddTimeUnits(DATE_TIME* date, int32_t unit, int32_t count);
// The shown name of a unit from the catalogue (Windows tree only); "" for
// quarters, which have no text of their own, and for any other value.
void TimeUnitText(int32_t unit, char* buffer, int capacity);
// The WEEKDAY_FLAG of the date's weekday.
int32_t WeekdayFlag(const DATE_TIME* date);
