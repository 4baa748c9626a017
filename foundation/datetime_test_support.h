// Test helpers for calendar records: a one-line constructor and a text of
// every field, so that a failed comparison shows the whole record.
#pragma once

#include <string>

#include "foundation/datetime.h"
#include "foundation/strings.h"

inline DATE_TIME MakeDateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                              int32_t minute = 0, int32_t second = 0, int32_t millisecond = 0) {
    DATE_TIME dt;
    SetDateTime(&dt, year, month, day, hour, minute, second, millisecond);
    return dt;
}

inline std::string AllFields(const DATE_TIME& dt) {
    char out[96];
    FormatBounded(out, sizeof out, "%d-%d-%d %d:%d:%d.%d", dt.year, dt.month, dt.day, dt.hour,
                  dt.minute, dt.second, dt.millisecond);
    return out;
}
