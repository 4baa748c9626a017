// The clock of the portable build, from the C runtime. The Windows build has
// its own in system_clock_win32.cpp.
#if !defined(_WIN32)

#include <ctime>

#include "foundation/system_clock.h"

void ReadSystemClock(int local, DATE_TIME* dt) {
    time_t now = time(nullptr);
    struct tm parts;
    // The reentrant forms: several threads read the clock at once.
    struct tm* ok = local ? localtime_r(&now, &parts) : gmtime_r(&now, &parts);
    if (now == static_cast<time_t>(-1) || ok == nullptr) {
        SetDateTime(dt, 1900, 1, 1, 0, 0, 0, 0);
        return;
    }
    SetDateTime(dt, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                parts.tm_min, parts.tm_sec, 0);
}

#endif
