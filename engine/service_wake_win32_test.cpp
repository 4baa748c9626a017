#include "engine/service_wake.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

// A wake from another thread ends a long wait at once; wakes before a wait
// end that wait, and one wait takes them all.
TEST(ServiceWake, AWorkersWakeEndsTheIdleWait) {
    while (WaitForServiceWake(0)) {
    }
    EXPECT_FALSE(WaitForServiceWake(20));

    const ULONGLONG start = GetTickCount64();
    CountServiceWaker();
    std::thread worker([] {
        Sleep(50);
        WakeServiceLoop();
        UncountServiceWaker();
    });
    EXPECT_TRUE(WaitForServiceWake(30000));
    worker.join();
    EXPECT_LT(GetTickCount64() - start, 10000u);

    // With no waker counted, a wake already pending still ends the wait at
    // once, and the next wait is a plain one.
    std::thread last([] { WakeServiceLoop(); });
    last.join();
    const ULONGLONG quiet = GetTickCount64();
    EXPECT_TRUE(WaitForServiceWake(30000));
    EXPECT_LT(GetTickCount64() - quiet, 10000u);
    EXPECT_FALSE(WaitForServiceWake(20));

    WakeServiceLoop();
    WakeServiceLoop();
    EXPECT_TRUE(WaitForServiceWake(30000));
    EXPECT_FALSE(WaitForServiceWake(0));
}
