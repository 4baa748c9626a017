/*
 * Splits a date at spaces and colons with one cursor that moves through the text, so the calls
 * must stay in the order of the parts. Names are looked up afterwards, ignoring case, and what is
 * missing or unknown stays 0 without a report.
 */
#include "netlib/http_date.h"

#include <cstring>

#include "foundation/strings.h"

namespace {

constexpr int kFieldBuffer = 50;

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Index of the name in the table, or -1.
template <int N>
int FindName(const char* const (&names)[N], const char* text) {
    for (int i = 0; i < N; ++i) {
        if (CompareNoCase(names[i], text) == 0) return i;
    }
    return -1;
}

uint16_t NextNumber(const char** cursor, char delimiter) {
    char field[kFieldBuffer];
    NextToken(cursor, delimiter, field, sizeof field);
    // Narrowed without a range check: 65537 would be stored as 1.
    return static_cast<uint16_t>(ToLong(field));
}

}  // namespace

void ParseHttpDate(const char* text, HTTP_DATE_FIELDS* fields) {
    if (fields == nullptr) return;
    memset(fields, 0, sizeof *fields);
    const char* cursor = text;
    char weekday[kFieldBuffer];
    NextToken(&cursor, ' ', weekday, sizeof weekday);
    fields->day = NextNumber(&cursor, ' ');
    char month[kFieldBuffer];
    NextToken(&cursor, ' ', month, sizeof month);
    fields->year = NextNumber(&cursor, ' ');
    fields->hour = NextNumber(&cursor, ':');
    fields->minute = NextNumber(&cursor, ':');
    fields->second = NextNumber(&cursor, ' ');

    // Only a comma in fourth place is cut: "Sun," becomes "Sun", but "Sunday," stays whole and
    // matches nothing.
    if (strlen(weekday) >= 4 && weekday[3] == ',') weekday[3] = '\0';
    int index = FindName(kWeekdays, weekday);
    if (index >= 0) fields->dayOfWeek = static_cast<uint16_t>(index);
    index = FindName(kMonths, month);
    // Months count from 1, so 0 is left to mean unknown.
    if (index >= 0) fields->month = static_cast<uint16_t>(index + 1);
}
