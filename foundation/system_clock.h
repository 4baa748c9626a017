// The platform's own clock, behind the seam of clock.h; one definition per
// build (Windows API or C runtime).
#pragma once

#include "foundation/datetime.h"

// UTC when local is 0, else local time; millisecond 0. When the platform
// cannot convert its time: 1 January 1900 00:00:00.
void ReadSystemClock(int local, DATE_TIME* dt);
