#include "engine/service_wake.h"

#include <windows.h>

namespace {

// Auto-reset: one wait consumes the wakes that came before it. Never
// closed: workers may still signal while the process ends.
HANDLE WakeEvent() {
    static HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

}  // namespace

void WakeServiceLoop() {
    HANDLE event = WakeEvent();
    if (event != nullptr) SetEvent(event);
}

bool WaitForServiceWake(int32_t ms) {
    const DWORD wait = ms > 0 ? static_cast<DWORD>(ms) : 0;
    HANDLE event = WakeEvent();
    if (event == nullptr) {
        Sleep(wait);
        return false;
    }
    return WaitForSingleObject(event, wait) == WAIT_OBJECT_0;
}
