// Dates of HTTP response headers in the RFC 1123 form.
#pragma once

#include <cstdint>

// The fields in the order and widths of the Windows SYSTEMTIME record.
struct HTTP_DATE_FIELDS {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// Clears the fields and reads "Sun, 06 Nov 1994 08:49:37 GMT"; names that
// match nothing leave 0, numbers follow the atoi rule. The zone is not read.
void ParseHttpDate(const char* text, HTTP_DATE_FIELDS* fields);
