// The fixed text forms of dates and times, in which task pools, settings and
// the log hold them.
#include "foundation/datetime.h"
#include "foundation/strings.h"

namespace {

// Three numbers in a row, each passing one separator after it.
void ReadThree(const char** cursor, int32_t* first, int32_t* second, int32_t* third) {
    *first = ReadSignedInt(cursor);
    *second = ReadSignedInt(cursor);
    *third = ReadSignedInt(cursor);
}

}  // namespace

// Null reads like empty text and gives 00:00:00. The date fields are not written.
void ParseTimeText(const char* text, DATE_TIME* dt) {
    const char* cursor = text != nullptr ? text : "";
    ReadThree(&cursor, &dt->hour, &dt->minute, &dt->second);
    dt->millisecond = 0;
}

// Writes no time field, the millisecond included, so a fresh record needs its time set elsewhere.
void ParseDateText(const char* text, DATE_TIME* dt) {
    const char* cursor = text != nullptr ? text : "";
    ReadThree(&cursor, &dt->year, &dt->month, &dt->day);
}

// One cursor runs through both halves: reading the day of "2024-05-06T07.08.09" also passes the
// 'T', so the hour starts at "07". All seven fields are written, so dt may come in uninitialised.
void ParseDateTime(const char* text, DATE_TIME* dt) {
    const char* cursor = text != nullptr ? text : "";
    ReadThree(&cursor, &dt->year, &dt->month, &dt->day);
    ReadThree(&cursor, &dt->hour, &dt->minute, &dt->second);
    dt->millisecond = 0;
}

void FormatTimeText(const DATE_TIME* dt, char* out, int capacity) {
    FormatBounded(out, capacity, "%02d:%02d:%02d", static_cast<int>(dt->hour),
                  static_cast<int>(dt->minute), static_cast<int>(dt->second));
}

void FormatDateText(const DATE_TIME* dt, char* out, int capacity) {
    FormatBounded(out, capacity, "%04d-%02d-%02d", static_cast<int>(dt->year),
                  static_cast<int>(dt->month), static_cast<int>(dt->day));
}

// The widths are minimums: a four-digit year needs a capacity of 20, terminator included, and a
// larger field makes the text longer.
void FormatDateTime(const DATE_TIME* dt, char* out, int capacity) {
    FormatBounded(out, capacity, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(dt->year),
                  static_cast<int>(dt->month), static_cast<int>(dt->day),
                  static_cast<int>(dt->hour), static_cast<int>(dt->minute),
                  static_cast<int>(dt->second));
}

// With the 30-day rule "2024-02-30" passes and "2024-01-31" does not, so a 1 does not prove that
// the calendar has the day.
int IsValidDateTimeText(const char* text) {
    DATE_TIME scratch;
    ParseDateTime(text, &scratch);
    return IsValidDateTime(&scratch, kValidateDate | kValidateTime | kValidateDayUpTo30);
}
