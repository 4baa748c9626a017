#include "engine/service_wake.h"

#include <windows.h>

namespace {

// Auto-reset: one wake ends one sleep; made once, for the process's life.
HANDLE WakeEvent() {
    static HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

}  // namespace

void WakeServiceLoop() {
    HANDLE event = WakeEvent();
    if (event != nullptr) SetEvent(event);
}

void SleepUnlessWoken(int32_t ms) {
    HANDLE event = WakeEvent();
    if (event == nullptr) {
        Sleep(static_cast<DWORD>(ms));
        return;
    }
    WaitForSingleObject(event, static_cast<DWORD>(ms));
}
