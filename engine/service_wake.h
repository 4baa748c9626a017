// The idle wait of the service loop, and the signal that ends it early.
// Without it a run on a worker thread would end only at the loop's next
// whole second, so every such run would cost about a second.
#pragma once

#include <cstdint>

// Called by a worker once its run's end is stored: the loop ticks at once.
// A wake while the loop is ticking ends its next idle wait at once.
void WakeServiceLoop();

// Waits up to ms milliseconds; true when a wake ended the wait.
bool WaitForServiceWake(int32_t ms);
