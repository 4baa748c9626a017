/*
 * Starts and stops the service named in g_process and keeps the dialog's text, lamp and buttons in
 * step with what it reports. StartServerService and StopServerService open their handles, send the
 * request and then poll in WaitForState, which refreshes the dialog after each pause. Polling runs
 * on the calling thread, so a request returns only once the state is reached or the budget is
 * spent. No colour is stored: PaintStatusLamp queries the state again when it paints.
 */
#include "config/service_control.h"

#include "config/dialog_functions.h"
#include "config/resource_ids.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

namespace {

// Sleep uses the WINAPI calling convention, which on 32-bit x86 does not fit a plain function
// pointer, hence this wrapper.
void SleepFor(DWORD milliseconds) { Sleep(milliseconds); }
// Never null, because SetServicePause swaps null for SleepFor; WaitForState calls it unchecked.
SERVICE_PAUSE g_pause = &SleepFor;

// The manager and the service, both with all access, closed on every path.
class ServiceHandles {
public:
    ServiceHandles() = default;
    // After a failed open either handle may still be null. Call open once per object, since it
    // overwrites the handles without closing them.
    ~ServiceHandles() {
        if (service_ != nullptr) CloseServiceHandle(service_);
        if (manager_ != nullptr) CloseServiceHandle(manager_);
    }
    ServiceHandles(const ServiceHandles&) = delete;
    ServiceHandles& operator=(const ServiceHandles&) = delete;

    // Shows message 7 or 8 and answers false when one cannot be opened.
    bool open(const char* name) {
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager_ == nullptr) {
            ShowMessageById(IDS_NO_MANAGER, nullptr, nullptr, nullptr);
            return false;
        }
        service_ = OpenServiceA(manager_, name, SERVICE_ALL_ACCESS);
        if (service_ == nullptr) {
            ShowMessageById(IDS_NO_SERVICE, name, nullptr, nullptr);
            return false;
        }
        return true;
    }
    SC_HANDLE service() const { return service_; }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

// Milliseconds to wait: a hint of 2000 gives 6000, which allows six pauses and seven queries. A
// hint of 0 leaves a single query and no pause.
int32_t WaitBudget(SC_HANDLE service) {
    SERVICE_STATUS status;
    if (!QueryServiceStatus(service, &status)) return 10000;
    return static_cast<int32_t>(3 * status.dwWaitHint);
}

void Refresh(CONFIG_DIALOG* state) {
    UpdateServiceButtons(state);
    ShowServiceStatus(state);
}

// Answers true when the service reached the state within the budget; the
// state is asked at least once before the budget counts.
bool WaitForState(CONFIG_DIALOG* state, SC_HANDLE service, DWORD desired, int32_t budget) {
    for (;;) {
        SERVICE_STATUS status;
        if (QueryServiceStatus(service, &status) && status.dwCurrentState == desired) return true;
        // Tested after the query, so a state reached during the last pause still counts. A failed
        // query just uses up budget like a wrong state.
        if (budget <= 0) return false;
        g_pause(1000);
        budget -= 1000;
        Refresh(state);
    }
}

}  // namespace

void SetServicePause(SERVICE_PAUSE pause) { g_pause = pause != nullptr ? pause : &SleepFor; }

COLORREF LampColour(int32_t state) {
    if (state == SERVICE_STOPPED) return RGB(255, 0, 0);
    if (state == SERVICE_RUNNING) return RGB(0, 255, 0);
    // Yellow covers the pending and paused states and any other value the status query answers.
    return RGB(255, 255, 0);
}

int ShowServiceStatus(CONFIG_DIALOG* state) {
    char text[200];
    Korvel_GetServiceStatusText(g_process.serviceName, text, sizeof text, 0);
    SetControlText(state->window, IDC_SERVICE_STATE, text);
    InvalidateControlArea(state->window, IDC_SERVICE_LAMP);
    return IsBlank(text) ? -1 : 0;
}

void UpdateServiceButtons(CONFIG_DIALOG* state) {
    // One query serves both buttons, so they are never enabled together; during a pending state
    // both are off.
    const int32_t status = Korvel_GetServiceStatus(g_process.serviceName);
    EnableWindow(GetDlgItem(state->window, IDC_SERVICE_START), status == SERVICE_STOPPED);
    EnableWindow(GetDlgItem(state->window, IDC_SERVICE_STOP), status == SERVICE_RUNNING);
}

INT_PTR PaintStatusLamp(CONFIG_DIALOG* state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(state->window, &paint);
    const int32_t status = Korvel_GetServiceStatus(g_process.serviceName);
    RECT lamp;
    GetControlInnerRect(state->window, IDC_SERVICE_LAMP, &lamp);
    HBRUSH brush = CreateSolidBrush(LampColour(status));
    if (brush != nullptr) {
        FillRect(dc, &lamp, brush);
        DeleteObject(brush);
    }
    EndPaint(state->window, &paint);
    return 1;
}

void StartServerService(CONFIG_DIALOG* state) {
    ServiceHandles handles;
    if (!handles.open(g_process.serviceName)) return;
    if (!StartServiceA(handles.service(), 0, nullptr)) {
        ShowMessageById(IDS_START_FAILED, g_process.serviceName, nullptr, nullptr);
        return;
    }
    ShowServiceStatus(state);
    UpdateServiceButtons(state);
    // StartServiceA returns before the service is running, so the hint is read now, while the
    // start is under way.
    if (WaitForState(state, handles.service(), SERVICE_RUNNING, WaitBudget(handles.service()))) {
        ShowServiceStatus(state);
        UpdateServiceButtons(state);
        return;
    }
    ShowMessageById(IDS_START_TIMEOUT, g_process.serviceName, nullptr, nullptr);
    Refresh(state);
}

void StopServerService(CONFIG_DIALOG* state) {
    ServiceHandles handles;
    if (!handles.open(g_process.serviceName)) return;
    SERVICE_STATUS status;
    if (!ControlService(handles.service(), SERVICE_CONTROL_STOP, &status)) {
        ShowMessageById(IDS_STOP_FAILED, g_process.serviceName, nullptr, nullptr);
        return;
    }
    Refresh(state);
    if (!WaitForState(state, handles.service(), SERVICE_STOPPED, WaitBudget(handles.service())))
        ShowMessageById(IDS_STOP_TIMEOUT, g_process.serviceName, nullptr, nullptr);
    Refresh(state);
}
