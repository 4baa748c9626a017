// The service status record: one per process, written by the control handler
// on the dispatcher thread and by the loop on the service thread. Its state
// word is also the loop's control variable.
//
// Filling and sending happen under one small lock, so two writers cannot
// interleave their check points, and a transition the loop makes on its own
// (start pending to running, continue pending to running, pause pending to
// paused) only happens while the state word still holds what the loop read:
// a control that arrives in between is not overwritten.
#pragma once

#include <cstdint>

enum SERVICE_STATE_CODE : int32_t {
    ServiceStopped = 1,
    ServiceStartPending = 2,
    ServiceStopPending = 3,
    ServiceRunning = 4,
    ServiceContinuePending = 5,
    ServicePausePending = 6,
    ServicePaused = 7,
};

struct SERVICE_STATUS_RECORD {
    int32_t serviceType;       // 16, own process
    int32_t currentState;
    int32_t controlsAccepted;  // 7: stop, pause and continue, shutdown
    int32_t win32ExitCode;
    int32_t serviceExitCode;   // 0
    int32_t checkPoint;
    int32_t waitHint;
};

// Passes a filled record to the system; answers 0 done or the system's error
// code. Without a sender (the console run) nothing is passed on and every
// report counts as done.
using SERVICE_STATUS_SENDER = int32_t (*)(const SERVICE_STATUS_RECORD& record);
void SetServiceStatusSender(SERVICE_STATUS_SENDER sender);

// Fills and sends the record; 1 done, 0 refused ("SetServiceStatusFailed"
// is reported, the state word keeps the new state).
int ReportServiceStatus(int32_t state, int32_t exitCode, int32_t waitHint);

// As ReportServiceStatus, but only while the state word holds expected;
// answers -1 and changes nothing when a control came first.
int ReportServiceStatusIf(int32_t expected, int32_t state, int32_t exitCode, int32_t waitHint);

// Re-reports the current state with wait hint 0 (interrogate), read and
// written under the lock so a concurrent transition is not undone.
int ReportCurrentServiceStatus();

int32_t GetCurrentServiceState();

// The error code of this thread's last refused report, kept apart from the
// system's last error, which the "SetServiceStatusFailed" report may change.
int32_t GetLastServiceStatusError();

// A copy of the record as last filled.
SERVICE_STATUS_RECORD GetServiceStatusRecord();

// Forgets the record (state 0, check point 0); for a fresh run in tests.
void ResetServiceStatus();
