// The header and date exports over the portable readers.
#include "netlib/http_date.h"
#include "netlib/http_header.h"
#include "netlib/netvane.h"
#include "netlib/socket_stream_win32.h"

namespace {

// Both date exports go through this copy. Nothing is range-checked here, so a field with an
// impossible value reaches the caller of the SYSTEMTIME export as it is.
void ToSystemTime(const HTTP_DATE_FIELDS& fields, SYSTEMTIME* time) {
    time->wYear = fields.year;
    time->wMonth = fields.month;
    time->wDayOfWeek = fields.dayOfWeek;
    time->wDay = fields.day;
    time->wHour = fields.hour;
    time->wMinute = fields.minute;
    time->wSecond = fields.second;
    time->wMilliseconds = fields.milliseconds;
}

}  // namespace

extern "C" {

int32_t NETVANE_API Netvane_ReceiveHttpHeader(SOCKET socket, int32_t timeoutSeconds,
                                              NETVANE_HTTP_HEADER* header) {
    // The header is read from the SOCKET_STREAM directly, with no BUFFERED_READER between as in
    // the request exports.
    SOCKET_STREAM stream(socket);
    return ReadHttpHeader(&stream, timeoutSeconds, header);
}

int32_t NETVANE_API Netvane_HttpDateToSystemTime(const char* text, SYSTEMTIME* time) {
    // A null time yields 0 here, while the FILETIME export answers it with -1.
    if (time == nullptr) return 0;
    HTTP_DATE_FIELDS fields;
    ParseHttpDate(text, &fields);
    ToSystemTime(fields, time);
    return 0;
}

int32_t NETVANE_API Netvane_HttpDateToFileTime(const char* text, FILETIME* time) {
    if (time == nullptr) return -1;
    // Cleared first, so a date that SystemTimeToFileTime rejects does not leave the caller's old
    // value behind.
    time->dwLowDateTime = 0;
    time->dwHighDateTime = 0;
    HTTP_DATE_FIELDS fields;
    ParseHttpDate(text, &fields);
    SYSTEMTIME system;
    ToSystemTime(fields, &system);
    return SystemTimeToFileTime(&system, time) ? 0 : -1;
}

}  // extern "C"
