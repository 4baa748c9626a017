// The service side of the status record: the control handlers write the
// state word that the loop on the service thread reads once per pass.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "engine/report.h"
#include "engine/run_service.h"
#include "engine/service_host.h"
#include "engine/service_names.h"
#include "engine/service_status.h"
#include "engine/service_wake.h"

namespace {

// Null until ServiceMain has registered the handler. The release store there pairs with the
// acquire load in SendToManager, which runs on the dispatcher thread for controls and on the
// service thread for the loop's own reports.
std::atomic<SERVICE_STATUS_HANDLE> g_statusHandle{nullptr};

// Answers 0 for success, as the sender contract demands. A failed call that left no error code
// becomes ERROR_INVALID_HANDLE, so a refusal cannot pass for success.
int32_t SendToManager(const SERVICE_STATUS_RECORD& record) {
    SERVICE_STATUS status = {};
    status.dwServiceType = static_cast<DWORD>(record.serviceType);
    status.dwCurrentState = static_cast<DWORD>(record.currentState);
    status.dwControlsAccepted = static_cast<DWORD>(record.controlsAccepted);
    status.dwWin32ExitCode = static_cast<DWORD>(record.win32ExitCode);
    status.dwServiceSpecificExitCode = static_cast<DWORD>(record.serviceExitCode);
    status.dwCheckPoint = static_cast<DWORD>(record.checkPoint);
    status.dwWaitHint = static_cast<DWORD>(record.waitHint);
    if (SetServiceStatus(g_statusHandle.load(std::memory_order_acquire), &status)) return 0;
    DWORD error = GetLastError();
    return error != 0 ? static_cast<int32_t>(error) : ERROR_INVALID_HANDLE;
}

void WINAPI ServiceCtrlHandler(DWORD control) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
            ReportServiceStatus(ServiceStopPending, 0, 3000);
            // The loop acts on the stop at once, not at its next whole
            // second, which would cost the stop up to a second of its bound.
            WakeServiceLoop();
            break;
        case SERVICE_CONTROL_PAUSE:
            ReportServiceStatus(ServicePausePending, 0, 3000);
            break;
        case SERVICE_CONTROL_CONTINUE:
            ReportServiceStatus(ServiceContinuePending, 0, 3000);
            break;
        case SERVICE_CONTROL_INTERROGATE:
            ReportCurrentServiceStatus();
            break;
        default:
            // A shutdown is not acted on: no stop work, no stop report.
            break;
    }
}

// Windows calls this on a thread of its own while RunDebug's loop keeps the main thread. TRUE
// keeps the default handler from ending the process, so the loop can wind down; other events go on
// to the next handler.
BOOL WINAPI ConsoleCtrlHandler(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    std::printf("Stopping %s with Ctrl+C.\n", kServiceDisplayName);
    std::fflush(stdout);
    Sleep(1000);
    ReportServiceStatus(ServiceStopPending, 0, 0);
    return TRUE;
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    SetServiceStatusSender(SendToManager);
    SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerA(kServiceName, ServiceCtrlHandler);
    if (handle == nullptr) {
        ReportServiceStatus(ServiceStopped, static_cast<int32_t>(GetLastError()), 0);
        return;
    }
    // Stored before the loop starts, so that the loop's first report already has a handle to send
    // with.
    g_statusHandle.store(handle, std::memory_order_release);
    RunService();
}

}  // namespace

int RunServiceDispatcher() {
    // The dispatcher table takes a non-const name, hence a writable copy of the constant.
    static char name[sizeof kServiceName];
    lstrcpynA(name, kServiceName, sizeof name);
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 1 : 0;
}

// Sets no sender, so status reports here only change the state word.
void RunDebug() {
    std::printf("Debugging %s.\n", kServiceDisplayName);
    std::fflush(stdout);
    SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE);
    RunService();
}
