#include "engine/service_status.h"

#include <atomic>
#include <mutex>

#include "engine/report.h"

namespace {

std::mutex g_lock;
SERVICE_STATUS_RECORD g_record = {16, 0, 7, 0, 0, 0, 0};
// Mirrors g_record.currentState so the loop can read it without the lock.
std::atomic<int32_t> g_state{0};
std::atomic<SERVICE_STATUS_SENDER> g_sender{nullptr};
thread_local int32_t t_lastSendError = 0;

// Caller holds g_lock. Answers 1 done, 0 refused.
int FillAndSend(int32_t state, int32_t exitCode, int32_t waitHint) {
    g_record.serviceType = 16;
    g_record.currentState = state;
    g_record.controlsAccepted = 7;
    g_record.win32ExitCode = exitCode;
    g_record.serviceExitCode = 0;
    bool settled = state == ServiceRunning || state == ServiceStopped;
    g_record.checkPoint = settled ? 0 : g_record.checkPoint + 1;
    g_record.waitHint = waitHint;
    g_state.store(state, std::memory_order_release);
    SERVICE_STATUS_SENDER sender = g_sender.load(std::memory_order_acquire);
    if (sender == nullptr) return 1;
    int32_t error = sender(g_record);
    if (error == 0) return 1;
    t_lastSendError = error;
    return 0;
}

// The report goes out after the lock is released: a report may block on its
// media (a message box waits for its reader), and the control handler must
// not wait for that.
int Outcome(int sent) {
    if (sent == 0) ReportMessage(MessageError, "SetServiceStatusFailed");
    return sent;
}

}  // namespace

void SetServiceStatusSender(SERVICE_STATUS_SENDER sender) {
    g_sender.store(sender, std::memory_order_release);
}

int ReportServiceStatus(int32_t state, int32_t exitCode, int32_t waitHint) {
    int sent;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        sent = FillAndSend(state, exitCode, waitHint);
    }
    return Outcome(sent);
}

int ReportServiceStatusIf(int32_t expected, int32_t state, int32_t exitCode, int32_t waitHint) {
    int sent;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_record.currentState != expected) return -1;
        sent = FillAndSend(state, exitCode, waitHint);
    }
    return Outcome(sent);
}

int ReportCurrentServiceStatus() {
    int sent;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        sent = FillAndSend(g_record.currentState, 0, 0);
    }
    return Outcome(sent);
}

int32_t GetLastServiceStatusError() { return t_lastSendError; }

int32_t GetCurrentServiceState() { return g_state.load(std::memory_order_acquire); }

SERVICE_STATUS_RECORD GetServiceStatusRecord() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_record;
}

void ResetServiceStatus() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_record = {16, 0, 7, 0, 0, 0, 0};
    g_state.store(0, std::memory_order_release);
}
