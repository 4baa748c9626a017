/*
 * Reads the clock through the Windows API as local time or UTC and drops its milliseconds.
 */
#include <windows.h>

#include "foundation/system_clock.h"

void ReadSystemClock(int local, DATE_TIME* dt) {
    SYSTEMTIME st;
    if (local) {
        GetLocalTime(&st);
    } else {
        GetSystemTime(&st);
    }
    SetDateTime(dt, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0);
}
