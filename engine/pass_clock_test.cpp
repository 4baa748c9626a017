#include "engine/pass_clock.h"

#include <gtest/gtest.h>

#include "foundation/clock.h"

namespace {

int g_reads = 0;

// A clock that moves on by one second at every read.
void MovingClock(int, DATE_TIME* dt) {
    ++g_reads;
    SetDateTime(dt, 2024, 5, 6, 3, 0, g_reads % 60, 0);
}

}  // namespace

// Within a pass every check sees the instant read at its start; once the
// pass is over the clock is read again at every check.
TEST(PassClock, OnePassOneInstant) {
    g_reads = 0;
    SetClockForTesting(MovingClock);
    DATE_TIME first;
    DATE_TIME later;
    {
        PASS_CLOCK pass;
        PassLocalNow(&first);
        PassLocalNow(&later);
        EXPECT_EQ(CompareDateTimes(&first, &later), 0);
        EXPECT_EQ(g_reads, 1);
    }
    PassLocalNow(&later);
    EXPECT_NE(CompareDateTimes(&first, &later), 0);
    EXPECT_EQ(g_reads, 2);
    SetClockForTesting(nullptr);
}
