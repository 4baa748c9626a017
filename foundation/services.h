// Starting, stopping and querying other Windows services, with a wait for
// the new state that starts over whenever the service advances its check point.
#pragma once

#include <windows.h>

#include <cstdint>

// The service's current state (1 stopped .. 7 paused) into *state, 0 first;
// 0 or a Windows error code.
uint32_t QueryServiceState(const char* name, int32_t* state);

// 0 reached, -1 timed out, -2 stopEvent (if given) was set during the wait,
// else a Windows error code (1056 already running, 1062 not running, 1060 no
// such service, or that of a failed status query).
int32_t StartServiceAndWait(const char* name, uint32_t timeoutMs, HANDLE stopEvent = nullptr);
int32_t StopServiceAndWait(const char* name, uint32_t timeoutMs, HANDLE stopEvent = nullptr);

// 1 the state was reached, 0 a status query failed, -1 time-out, -2 the
// stop event was set. status is the last known status and is kept up to date.
int WaitForServiceState(SC_HANDLE service, SERVICE_STATUS* status, DWORD desiredState,
                        uint32_t timeoutMs, HANDLE stopEvent = nullptr);

// What the wait sleeps, counts time and queries with; tests replace it to
// script a service's statuses. Null restores the real calls.
struct SERVICE_WAIT_SEAM {
    void (*sleep)(DWORD milliseconds);
    DWORD (*tickCount)();
    BOOL (*query)(SC_HANDLE service, SERVICE_STATUS* status);
};
void SetServiceWaitSeam(const SERVICE_WAIT_SEAM* seam);
