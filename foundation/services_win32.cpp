/*
 * Opens a service by name, sends it a start or stop request and polls until it reports the wanted
 * state. StartServiceAndWait and StopServiceAndWait get a first status and pass it with the handle
 * to WaitForServiceState, whose answer WaitResult turns into a return code. The wait takes its
 * clock, pauses and queries from g_wait, one pointer shared by the whole process.
 */
#include "foundation/services.h"

namespace {

void SleepFor(DWORD milliseconds) { Sleep(milliseconds); }
DWORD TickNow() { return GetTickCount(); }
BOOL QueryNow(SC_HANDLE service, SERVICE_STATUS* status) { return QueryServiceStatus(service, status); }

const SERVICE_WAIT_SEAM kRealWait = {&SleepFor, &TickNow, &QueryNow};
const SERVICE_WAIT_SEAM* g_wait = &kRealWait;

// The manager of the local machine's active database and one service in
// it, both with read and execute rights; closed together.
class ServiceByName {
public:
    ServiceByName() = default;
    ~ServiceByName() {
        if (service_ != nullptr) CloseServiceHandle(service_);
        if (manager_ != nullptr) CloseServiceHandle(manager_);
    }
    ServiceByName(const ServiceByName&) = delete;
    ServiceByName& operator=(const ServiceByName&) = delete;

    // 0 or the Windows error of the failed open.
    DWORD open(const char* name) {
        const DWORD access = GENERIC_READ | GENERIC_EXECUTE;
        manager_ = OpenSCManagerA(nullptr, "ServicesActive", access);
        // Fetched here, before the destructor's closing calls can change it.
        if (manager_ == nullptr) return GetLastError();
        service_ = OpenServiceA(manager_, name != nullptr ? name : "", access);
        if (service_ == nullptr) return GetLastError();
        return 0;
    }
    SC_HANDLE get() const { return service_; }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

int32_t WaitResult(SC_HANDLE service, SERVICE_STATUS* status, DWORD desired, uint32_t timeoutMs,
                   HANDLE stopEvent) {
    int waited = WaitForServiceState(service, status, desired, timeoutMs, stopEvent);
    if (waited == 1) return 0;
    if (waited < 0) return waited;
    // Still the error of the failed query: the wait returns at once after it and calls nothing
    // else.
    return static_cast<int32_t>(GetLastError());
}

}  // namespace

void SetServiceWaitSeam(const SERVICE_WAIT_SEAM* seam) { g_wait = seam != nullptr ? seam : &kRealWait; }

namespace {

// The pause between two status queries; true when the stop event ended it.
// Under a test's seam the seam sleeps and the event is only looked at.
bool PauseOrStop(DWORD milliseconds, HANDLE stopEvent) {
    if (stopEvent == nullptr) {
        g_wait->sleep(milliseconds);
        return false;
    }
    // A scripted clock may move only when the seam sleeps, so a real wait on the event would not
    // advance it.
    if (g_wait != &kRealWait) {
        g_wait->sleep(milliseconds);
        return WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
    }
    // Waiting on the event instead of sleeping lets a stop request cut short a pause of up to 10
    // seconds.
    return WaitForSingleObject(stopEvent, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace

int WaitForServiceState(SC_HANDLE service, SERVICE_STATUS* status, DWORD desiredState,
                        uint32_t timeoutMs, HANDLE stopEvent) {
    // Each round measures from its own start and check point; a higher check point opens a new
    // round. The caller must have filled status, since its state is tested before the first query.
    for (;;) {
        const DWORD start = g_wait->tickCount();
        const DWORD checkPoint = status->dwCheckPoint;
        for (;;) {
            if (status->dwCurrentState == desiredState) return 1;
            // A tenth of the service's own hint, held between 1 and 10 seconds: a hint of 50000
            // gives 5000, 0 gives 1000 and 200000 gives 10000.
            DWORD pause = status->dwWaitHint / 10;
            if (pause < 1000) pause = 1000;
            if (pause > 10000) pause = 10000;
            if (PauseOrStop(pause, stopEvent)) return -2;
            if (!g_wait->query(service, status)) return 0;
            // A state reached during a long pause is reached, not a time-out.
            if (status->dwCurrentState == desiredState) return 1;
            if (status->dwCheckPoint > checkPoint) break;  // progress: the time-out starts over
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x100 it is 0x200, or 512 ms.
            if (static_cast<DWORD>(g_wait->tickCount() - start) > timeoutMs) return -1;
        }
    }
}

uint32_t QueryServiceState(const char* name, int32_t* state) {
    if (state != nullptr) *state = 0;
    ServiceByName service;
    DWORD error = service.open(name);
    if (error != 0) return error;
    SERVICE_STATUS status;
    if (!QueryServiceStatus(service.get(), &status)) return GetLastError();
    if (state != nullptr) *state = static_cast<int32_t>(status.dwCurrentState);
    return 0;
}

int32_t StartServiceAndWait(const char* name, uint32_t timeoutMs, HANDLE stopEvent) {
    ServiceByName service;
    DWORD error = service.open(name);
    if (error != 0) return static_cast<int32_t>(error);
    if (!StartServiceA(service.get(), 0, nullptr)) return static_cast<int32_t>(GetLastError());
    SERVICE_STATUS status;
    // Starting returns no status, so the first one for the wait has to be queried.
    if (!g_wait->query(service.get(), &status)) return static_cast<int32_t>(GetLastError());
    return WaitResult(service.get(), &status, SERVICE_RUNNING, timeoutMs, stopEvent);
}

int32_t StopServiceAndWait(const char* name, uint32_t timeoutMs, HANDLE stopEvent) {
    ServiceByName service;
    DWORD error = service.open(name);
    if (error != 0) return static_cast<int32_t>(error);
    SERVICE_STATUS status;
    // The stop request itself fills status, which saves a query.
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        return static_cast<int32_t>(GetLastError());
    }
    return WaitResult(service.get(), &status, SERVICE_STOPPED, timeoutMs, stopEvent);
}
