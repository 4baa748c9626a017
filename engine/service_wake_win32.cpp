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

}  // namespace

void WakeServiceLoop() {
    if (g_wakePending.exchange(true)) return;
    HANDLE event = WakeEvent();
    if (event != nullptr) SetEvent(event);
}

bool WaitForServiceWake(int32_t ms) {
    const DWORD wait = ms > 0 ? static_cast<DWORD>(ms) : 0;
    HANDLE event = WakeEvent();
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
