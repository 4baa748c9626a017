/*
 * Checks that a source given to SetClockForTesting feeds both readers until null brings the real
 * clock back, and that swaps made while other threads read yield no invalid time. The source is
 * shared by the whole process, so both tests set it to null again.
 */
#include "foundation/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The two hours differ so that a reader passing the wrong local flag shows up.
void FixedClock(int local, DATE_TIME* dt) {
    SetDateTime(dt, 2024, 5, 6, local ? 9 : 7, 30, 0, 0);
}

TEST(Clock, TestSourceReplacesTheRealClockUntilReset) {
    SetClockForTesting(FixedClock);
    DATE_TIME utc, local;
    GetUtcNow(&utc);
    GetLocalNow(&local);
    EXPECT_EQ(utc.hour, 7);
    EXPECT_EQ(local.hour, 9);
    EXPECT_EQ(local.year, 2024);

    SetClockForTesting(nullptr);
    GetUtcNow(&utc);
    EXPECT_TRUE(IsValidDateTime(&utc, kValidateDate | kValidateTime));
    EXPECT_GE(utc.year, 2024);
    EXPECT_EQ(utc.millisecond, 0);
    GetLocalNow(&local);
    EXPECT_TRUE(IsValidDateTime(&local, kValidateDate | kValidateTime));
    EXPECT_EQ(local.millisecond, 0);
}

TEST(Clock, ReadersOnOtherThreadsSeeEitherSourceWhole) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    auto reader = [&] {
        while (!stop.load()) {
            DATE_TIME dt;
            GetUtcNow(&dt);
            if (!IsValidDateTime(&dt, kValidateDate | kValidateTime)) bad.fetch_add(1);
        }
    };
    std::thread a(reader), b(reader);
    for (int i = 0; i < 2000; ++i) SetClockForTesting(i % 2 ? FixedClock : nullptr);
    stop.store(true);
    a.join();
    b.join();
    // The last swap, i = 1999, leaves FixedClock in place.
    SetClockForTesting(nullptr);
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
