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
    std::thread worker([] {
        Sleep(50);
        WakeServiceLoop();
    });
    EXPECT_TRUE(WaitForServiceWake(30000));
    worker.join();
    EXPECT_LT(GetTickCount64() - start, 10000u);

    WakeServiceLoop();
    WakeServiceLoop();
    EXPECT_TRUE(WaitForServiceWake(30000));
    EXPECT_FALSE(WaitForServiceWake(0));
}
