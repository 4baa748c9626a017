// The local time of one pass over all task pools. Every TIMER of the pass
// is checked against the same instant, read once for the pass: a clock
// read per timer would cost an idle service with many pools more than all
// the rest of its ticks. Outside a pass (a pool ticked on its own) each
// check reads the clock itself.
#pragma once

#include "foundation/datetime.h"

class PASS_CLOCK {
public:
    // Reads the clock for the pass; the pass ends with the object.
    PASS_CLOCK();
    ~PASS_CLOCK();
    PASS_CLOCK(const PASS_CLOCK&) = delete;
    PASS_CLOCK& operator=(const PASS_CLOCK&) = delete;
};

// The pass's instant during a pass, else the clock's local time now.
void PassLocalNow(DATE_TIME* now);
