/*
 * Runs one start, stop or state query of a Windows service on the worker thread and turns the
 * outcome into a result code and a state name. RunWorker calls ApplyMode, whose start and stop
 * waits also watch the stop event so that Kill can end them. Once a stop has been asked for, the
 * worker leaves without storing a result or reporting a state.
 */
#include "actions/service_control.h"

#include "engine/run_context.h"
#include "foundation/services.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"

namespace {

constexpr int kErrorTextCapacity = 1000;

// The report key for a failure, and the state that a successful start (4, Running) or stop (1,
// Stopped) has reached, so that no further query is needed.
struct MODE_STEP {
    const char* failureKey;
    int32_t reachedState;
};

MODE_STEP StepOf(int32_t mode) {
    switch (mode) {
    case ServiceModeStart: return {"ServiceStartError", 4};
    case ServiceModeStop: return {"ServiceStopError", 1};
    default: return {"ServiceStatusError", 0};
    }
}

}  // namespace

// The service name is used as stored: a variable value must not choose
// which service is started or stopped.
int32_t ACTION_SERVICE_CONTROL::ApplyMode(int32_t* state) {
    *state = 0;
    const char* name = serviceName_ != nullptr ? serviceName_ : "";
    const uint32_t timeoutMs = ServiceTimeoutMs(timeoutTime_, timeoutUnit_);
    int32_t code = 0;
    switch (mode_) {
    case ServiceModeStart: code = StartServiceAndWait(name, timeoutMs, static_cast<HANDLE>(StopEvent())); break;
    case ServiceModeStop: code = StopServiceAndWait(name, timeoutMs, static_cast<HANDLE>(StopEvent())); break;
    case ServiceModeStatus: code = static_cast<int32_t>(QueryServiceState(name, state)); break;
    default: return ResultNone;
    }
    // Tested before code is judged, so that a wait cut short by Kill is not reported as a failed
    // start or stop.
    if (StopRequested()) return ResultNone;
    // For a start or stop, -1 means that the time ran out; state stays 0, which is named Unknown.
    if (code == -1 && mode_ != ServiceModeStatus) return ResultTimeout;
    if (code != 0) {
        *state = 0;
        char text[kErrorTextCapacity];
        GetSystemErrorText(static_cast<uint32_t>(code), text, sizeof text);
        TrimRightControls(text);
        // A code for which the system has no text is reported as its number.
        if (IsBlank(text)) IntToString(code, text, sizeof text);
        ReportRun(3, StepOf(mode_).failureKey, CurrentRunContext(), name, text);
        return ResultError;
    }
    if (mode_ != ServiceModeStatus) *state = StepOf(mode_).reachedState;
    return ResultOk;
}

int ACTION_SERVICE_CONTROL::RunWorker() {
    ReportRun(4, "ThreadBegin", CurrentRunContext());
    int32_t state = 0;
    const int32_t result = ApplyMode(&state);
    if (StopRequested()) return PollEnd;
    RUN_CONTEXT* context = CurrentRunContext();
    const char* stateName = ServiceStateName(state);
    if (StoreRunResult(context, result)) context->SetOutputText(Qualifier(), "ServiceState", stateName);
    ReportRun(4, "ServiceState", context, displayName_ != nullptr ? displayName_ : "", stateName);
    ReportRun(4, "ThreadEnd", context);
    return PollEnd;
}
