// How long one pool's tick may walk its run queue before it yields, so that
// a pool whose runs multiply cannot hold the other pools, their timers or
// the stop. The walk asks between its entries; the clock is a monotonic
// one that a test can replace.
#pragma once

#include <cstdint>

// Milliseconds on a monotonic clock.
using TICK_CLOCK = int64_t (*)();

// Replaces the clock for every thread; null brings the real one back.
void SetTickClockForTesting(TICK_CLOCK clock);
int64_t TickClockMs();

class TICK_BUDGET {
public:
    // Reads the clock once: the budget runs from here.
    explicit TICK_BUDGET(int64_t milliseconds);

    // True once the service is asked to stop, or once the time is spent.
    // The stop is looked at every time, the clock only every few asks: a
    // step of a plain entry costs less than a read of the clock.
    bool Spent();
    // Whether the last Spent answered true for the stop.
    bool Stopping() const { return stopping_; }

    static constexpr int kAsksPerClockRead = 16;

private:
    int64_t deadline_;
    int asks_ = 0;
    bool stopping_ = false;
};
