// The texts of an outgoing mail that need no connection: addresses, encoded
// header words, the Date value and the multipart boundary.
#pragma once

#include <cstdint>

// "Name <addr>" or a bare address; both parts trimmed of characters 1 to 32.
void SplitMailAddress(const char* text, char* name, int32_t nameCapacity, char* address,
                      int32_t addressCapacity);

// The text as it is when it is 7-bit and does not begin with "=?", else one
// ISO-8859-1 Q-encoded word; bytes that find no room are dropped.
void EncodeHeaderWord(const char* text, char* out, int32_t capacity);

// The parts of a local time for the Date header; zoneMinutesEast is the
// offset of the local time from UTC.
struct MAIL_DATE {
    int32_t weekday;  // 0 Sunday
    int32_t day;
    int32_t month;  // 1 January
    int32_t year;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t zoneMinutesEast;
};
void FormatMailDateParts(const MAIL_DATE* date, char* out, int32_t capacity);

// "Boundary_" and eight hexadecimal digits from the seeded C generator.
void MakeMimeBoundary(char* out, int32_t capacity);

// Puts a blank in place of each CR and LF, so that a value cannot end a
// command or header line early and start another one.
void BlankLineBreaks(char* text);
