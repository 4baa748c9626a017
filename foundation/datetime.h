// The calendar: a plain date-and-time record, day numbers counted from
// 1 January 1600 (Gregorian throughout), arithmetic with carries, the fixed
// text forms, the token formatter, Easter and holidays, and file times.
// Nothing here keeps state; every function may run on any thread.
#pragma once

#include <cstdint>

// Fields may hold any value between calls; only the functions that say so
// validate. Times taken from the clock or from a file time carry millisecond 0.
struct DATE_TIME {
    int32_t day;     // 1 .. days of the month
    int32_t month;   // 1..12
    int32_t year;    // 1600..9999
    int32_t hour;    // 0..23
    int32_t minute;  // 0..59
    int32_t second;  // 0..59
    int32_t millisecond;  // 0..999
};

// IsValidDateTime flags
enum : int {
    kValidateDate = 1,
    kValidateTime = 2,
    kValidateDayUpTo30 = 4,  // with kValidateDate: every month ends at day 30
};

// IsHoliday flags
enum : int {
    kHolidayAscension = 1,
    kHolidayCorpusChristi = 2,
    kHolidayGoodFriday = 4,
    kHolidayEasterSunday = 8,
    kHolidayEasterMonday = 16,
    kHolidayWhitSunday = 32,
    kHolidayWhitMonday = 64,
    kHolidayNewYear = 4096,
    kHolidayChristmas = 8192,  // 25 and 26 December
    kHolidayMayDay = 16384,
    kHolidayAllSaints = 32768,
};

// Record and calendar
void SetDateTime(DATE_TIME* dt, int32_t year, int32_t month, int32_t day, int32_t hour,
                 int32_t minute, int32_t second, int32_t millisecond);
void ClearDateTime(DATE_TIME* dt);
void CopyDatePart(DATE_TIME* target, const DATE_TIME* source);
void CopyTimePart(DATE_TIME* target, const DATE_TIME* source);
int32_t DaysInYear(int32_t year);
int32_t DaysInCentury(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);  // 30 for a month outside 1..12
int32_t DayNumber(const DATE_TIME* dt);            // 0 for an invalid date
void DateFromDayNumber(int32_t dayNumber, DATE_TIME* dt);  // time 00:00:00.000
int DayOfWeek(const DATE_TIME* dt);                // 0 Sunday .. 6 Saturday
void NextDay(DATE_TIME* dt);
int32_t SecondsOfDay(const DATE_TIME* dt);
void TimeFromSecondsOfDay(int32_t seconds, DATE_TIME* dt);
int IsValidDateTime(const DATE_TIME* dt, int flags);
int CompareDates(const DATE_TIME* a, const DATE_TIME* b);
int CompareTimes(const DATE_TIME* a, const DATE_TIME* b);
int CompareDateTimes(const DATE_TIME* a, const DATE_TIME* b);
void DateTimeDifference(const DATE_TIME* a, const DATE_TIME* b, DATE_TIME* out);
// Amounts may be negative; the day is never clamped to the month's end.
void AddToDateTime(DATE_TIME* dt, int32_t years, int32_t months, int32_t days, int32_t hours,
                   int32_t minutes, int32_t seconds);

// Text forms: numbers separated by any one character ("2024-05-06",
// "2024/5/6"); a missing number reads as 0. Parsing never fails.
void ParseTimeText(const char* text, DATE_TIME* dt);  // the date stays
void ParseDateText(const char* text, DATE_TIME* dt);  // the time stays
void ParseDateTime(const char* text, DATE_TIME* dt);
void FormatTimeText(const DATE_TIME* dt, char* out, int capacity);  // HH:MM:SS
void FormatDateText(const DATE_TIME* dt, char* out, int capacity);  // YYYY-MM-DD
void FormatDateTime(const DATE_TIME* dt, char* out, int capacity);  // YYYY-MM-DD HH:MM:SS
int IsValidDateTimeText(const char* text);

// Rewrites the tokens <dd> <d> <MM> <M> <yy> <yyyy> <HH> <hh> <mm> <ss> <pm>
// <PM> of the pattern in place; "<>" ends token reading. The pattern is read
// and written only below capacity.
void FormatDateByTokens(char* pattern, int capacity, const DATE_TIME* dt);

// File times: 100-ns units since 1 January 1601 UTC. A value with the top bit
// set, which Windows itself refuses to convert, gives all fields 0.
void FileTimeToDateTime(uint64_t fileTime, DATE_TIME* dt);
// The file's last-write time (UTC) against dt: -1 when the file is older;
// 0 for a null or empty path; 1 when its attributes cannot be read.
// Reads the file system, so it exists only in the Windows build.
int CompareFileModified(const char* path, const DATE_TIME* dt);
// The file's last-write time (UTC), so that one query tells both whether it
// is there and how old it is: 0 when read; 1 when the file or its directory
// does not exist; -1 when its attributes cannot be read for another reason
// (or the path is null or empty). Windows build only, as above.
int ReadFileModified(const char* path, DATE_TIME* modified);

// Easter and holidays
void EasterSunday(int32_t year, DATE_TIME* dt);
int IsSunday(int32_t year, int32_t month, int32_t day);
int IsHoliday(int32_t year, int32_t month, int32_t day, int flags);
