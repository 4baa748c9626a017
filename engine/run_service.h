// Start-up, main loop and stop of the engine on the service thread, with
// everything it needs from the system passed in, so the loop's transitions
// can be driven without a service control manager or a wall clock.
#pragma once

#include <cstdint>

struct TASK_POOL_SET;

// Windows exit codes of the stopped state on the failure paths, so the
// service control manager never shows a failure as a clean stop.
inline constexpr int32_t kExitNotEnoughMemory = 8;
inline constexpr int32_t kExitServiceFailed = 1064;

struct SERVICE_HOST {
    void (*sleepMs)(int32_t milliseconds);
    void (*beep)(int32_t frequency, int32_t milliseconds);
    // A number under Settings; the fallback when missing.
    int32_t (*readSetting)(const char* valueName, int32_t fallback);
    void (*setLanguage)(int32_t language);
    void (*createLogMutex)();
    void (*fileVersion)(char* out, int capacity);
    void (*taskPoolDirectory)(char* out, int capacity);
    // Names of the directory's task pool files, separated by line feeds;
    // answers how many there are, also those that did not fit.
    int (*listTaskPoolFiles)(const char* directory, char* out, int capacity);
    // Fills the process-wide variable lists; may be null.
    void (*fillGlobalLists)(const char* directory);

    TASK_POOL_SET* (*createSet)();
    void (*freeSet)(TASK_POOL_SET* set);
    int (*loadPools)(TASK_POOL_SET* set, const char* directory, const char* list);
    int (*startPools)(TASK_POOL_SET* set);
    int (*tickPools)(TASK_POOL_SET* set);
    void (*stopPools)(TASK_POOL_SET* set);

    // Milliseconds to the next whole second of the clock (1 to 1000), so the
    // idle sleep never steps over a one-second slot of a timer; null: 1000.
    int32_t (*msToNextSecond)();

    // The idle wait: up to ms milliseconds, ended early (answering true)
    // when a worker's run has ended; null: sleepMs, never ended early.
    bool (*idleWait)(int32_t ms);
};

// Returns when the state word reads stopped.
void RunServiceWith(const SERVICE_HOST& host);

// The loop with the real system and the engine's task pool set.
void RunService();
