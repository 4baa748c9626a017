// The idle wait of the service loop, and the signal that ends it early.
// Without it a run on a worker thread would end only at the loop's next
// whole second, so every such run would cost about a second.
#pragma once

#include <cstdint>

// Called by a worker once its run's end is stored: the loop ticks at once.
// A wake while the loop is ticking ends its next idle wait at once.
void WakeServiceLoop();

// A thread that may wake the loop is counted from before it starts until
// after its last wake. While none is counted, nothing can end the wait
// early but a wake already pending, so the wait needs no waitable object:
// under Wine that saves the idle loop a round trip through the system
// every second.
void CountServiceWaker();
void UncountServiceWaker();

// Waits up to ms milliseconds; true when a wake ended the wait.
bool WaitForServiceWake(int32_t ms);
