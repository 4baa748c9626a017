// The service loop sleeps until the next second when a tick made no
// progress. A worker that has something for the engine (a record, its end)
// wakes it, so that a stream of records is not paced by the clock.
#pragma once

#include <cstdint>

// Ends the current or the next sleep of the loop early; any thread.
void WakeServiceLoop();
// Sleeps ms milliseconds or until woken, whichever comes first.
void SleepUnlessWoken(int32_t ms);
