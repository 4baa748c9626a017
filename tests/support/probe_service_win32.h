// For the tests that need a service to look at, start and stop: the probe
// program (beside the test program) installed under a name of the test's
// own, stopped and removed again when the object goes.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

class ProbeService {
public:
    explicit ProbeService(const char* name) {
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager_ == nullptr) return;
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, sizeof path);
        std::string program = path;
        program = "\"" + program.substr(0, program.find_last_of('\\') + 1) + "plm_probe.exe\" service";
        service_ = CreateServiceA(manager_, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                  SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, program.c_str(), nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
        if (service_ == nullptr) error_ = GetLastError();
    }
    ~ProbeService() {
        if (service_ != nullptr) {
            // A probe still starting takes no stop: it is asked again until
            // it has stopped.
            SERVICE_STATUS status;
            for (int i = 0; i < 100 && State() != SERVICE_STOPPED; ++i) {
                ControlService(service_, SERVICE_CONTROL_STOP, &status);
                Sleep(50);
            }
            DeleteService(service_);
            CloseServiceHandle(service_);
        }
        if (manager_ != nullptr) CloseServiceHandle(manager_);
    }
    ProbeService(const ProbeService&) = delete;
    ProbeService& operator=(const ProbeService&) = delete;

    SC_HANDLE handle() const { return service_; }
    // Why the install failed; 0 when it did not.
    DWORD error() const { return manager_ == nullptr ? ERROR_ACCESS_DENIED : error_; }
    // 0 when the state cannot be asked.
    DWORD State() const {
        SERVICE_STATUS status;
        return QueryServiceStatus(service_, &status) ? status.dwCurrentState : 0;
    }
    bool WaitFor(DWORD state) const {
        for (int i = 0; i < 200; ++i) {
            if (State() == state) return true;
            Sleep(50);
        }
        return false;
    }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
    DWORD error_ = 0;
};

}  // namespace testsupport
