#include "engine/service_wake.h"

#include <windows.h>

#include <atomic>

namespace {

// Auto-reset: one wait consumes the wakes that came before it. Never
// closed: workers may still signal while the process ends.
HANDLE WakeEvent() {
    static HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

// A wake signalled and not yet consumed by a wait. Each signal is a round
// trip through the system, which a worker that delivers thousands of rows
// would otherwise pay for every row while the loop is ticking anyway: while
// one is pending, later wakes add nothing, since the tick after the pending
// one's wait sees everything done before them.
std::atomic<bool> g_wakePending{false};

std::atomic<int32_t> g_wakers{0};

}  // namespace

void WakeServiceLoop() {
    if (g_wakePending.exchange(true)) return;
    HANDLE event = WakeEvent();
    if (event != nullptr) SetEvent(event);
}

void CountServiceWaker() { g_wakers.fetch_add(1); }

void UncountServiceWaker() { g_wakers.fetch_sub(1); }

bool WaitForServiceWake(int32_t ms) {
    const DWORD wait = ms > 0 ? static_cast<DWORD>(ms) : 0;
    HANDLE event = WakeEvent();
    // A waker uncounts itself after its last wake, so with none counted
    // every wake that will ever end this wait is already pending.
    if (event != nullptr && g_wakers.load() == 0) {
        if (!g_wakePending.load()) {
            Sleep(wait);
            return false;
        }
        WaitForSingleObject(event, 0);
        g_wakePending.exchange(false);
        return true;
    }
    if (event == nullptr) {
        Sleep(wait);
        g_wakePending.exchange(false);
        return false;
    }
    const bool woken = WaitForSingleObject(event, wait) == WAIT_OBJECT_0;
    // After the wait, before the tick: a wake that finds this cleared
    // signals again; one that found it set was done before this point.
    g_wakePending.exchange(false);
    return woken;
}
