// The process-wide clock. Timers, waits and age filters read the time only
// through here, so a test can put its own clock in place of the real one.
#pragma once

#include "foundation/datetime.h"

// Fills dt with the current time to the second (millisecond 0): UTC when
// local is 0, else local time.
using CLOCK_SOURCE = void (*)(int local, DATE_TIME* dt);

// When the clock cannot be read both give 1 January 1900 00:00:00.
void GetUtcNow(DATE_TIME* dt);
void GetLocalNow(DATE_TIME* dt);

// Replaces the real clock for every thread; null brings the real one back.
// The source itself must be safe to call from any thread.
void SetClockForTesting(CLOCK_SOURCE source);
