/*
 * Registers the service with the service control manager and the event log, removes it again, and
 * words Windows errors for the console. Install and remove both open the manager first, then the
 * service, and leave with a printed message at the first handle they cannot get. The error text
 * comes from the thread's last error, so it has to be fetched directly after the failing call,
 * before anything else can change that value.
 */
#include <windows.h>

#include <cstdio>

#include "engine/service_host.h"
#include "engine/service_names.h"
#include "engine/settings.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"

namespace {

constexpr int kPathCapacity = 512;

// Closes a service control manager or service handle on every way out.
class ScHandle {
public:
    // Takes ownership of the handle. Null is accepted and stands for a failed open, which callers
    // test through operator bool.
    explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ScHandle() { close(); }
    // Clears the handle after closing it, so the destructor does nothing after an early close.
    void close() {
        if (handle_ != nullptr) CloseServiceHandle(handle_);
        handle_ = nullptr;
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    SC_HANDLE handle_;
};

}  // namespace

const char* LastErrorText() {
    static thread_local char text[256];
    // Read before any other call, since fetching the message text could replace the error code.
    DWORD code = GetLastError();
    char message[256];
    int length = GetSystemErrorText(code, message, sizeof message);
    text[0] = '\0';
    // The limit leaves room for the code: 240 characters, 4 for " (0x", up to 8 hex digits, the
    // closing bracket and the terminator make 254 of 256 bytes.
    if (length < 1 || length > 240) return text;
    TrimRightRange(message, 0, 31);
    FormatBounded(text, sizeof text, "%s (0x%lx)", message, static_cast<unsigned long>(code));
    return text;
}

void InstallService() {
    char path[kPathCapacity];
    GetProgramPath(path, sizeof path);
    if (path[0] == '\0') {
        std::printf("Unable to install %s - %s\n", kServiceDisplayName, LastErrorText());
        return;
    }
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        std::printf("OpenSCManager failed - %s\n", LastErrorText());
        return;
    }
    // Started on demand only, not at boot. The null account name means LocalSystem, and "\0" is an
    // empty dependency list, which must end in two zero bytes.
    ScHandle service(CreateServiceA(manager.get(), kServiceName, kServiceDisplayName,
                                    SERVICE_ALL_ACCESS,
                                    SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                                    SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, path, nullptr,
                                    nullptr, "\0", nullptr, nullptr));
    if (!service) {
        std::printf("CreateService failed - %s\n", LastErrorText());
        return;
    }
    // The description structure wants a non-const pointer, so the constant is copied into a local
    // buffer.
    char description[sizeof kServiceDescription];
    lstrcpynA(description, kServiceDescription, sizeof description);
    SERVICE_DESCRIPTIONA info = {description};
    ChangeServiceConfig2A(service.get(), SERVICE_CONFIG_DESCRIPTION, &info);
    // Names this program as the file in which the event log looks up its message texts.
    WriteRegistryText(HKEY_LOCAL_MACHINE, kEventLogSourceKey, kServiceName, "EventMessageFile", path);
    std::printf("%s installed.\n", kServiceDisplayName);
}

void RemoveService() {
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        std::printf("OpenSCManager failed - %s\n", LastErrorText());
        return;
    }
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
    if (!service) {
        std::printf("OpenService failed - %s\n", LastErrorText());
        return;
    }
    SERVICE_STATUS status = {};
    // Fails when the service is not running; the wait is then skipped and removal goes straight
    // on.
    if (ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        std::printf("Stopping %s.", kServiceDisplayName);
        std::fflush(stdout);
        Sleep(1000);
        // Asks once a second with no upper limit, and ends when the state leaves stop pending or
        // the query fails.
        while (QueryServiceStatus(service.get(), &status) &&
               status.dwCurrentState == SERVICE_STOP_PENDING) {
            std::printf(".");
            std::fflush(stdout);
            Sleep(1000);
        }
        if (status.dwCurrentState == SERVICE_STOPPED) {
            std::printf("\n%s stopped.\n", kServiceDisplayName);
        } else {
            std::printf("\n%s failed to stop.\n", kServiceDisplayName);
        }
    }
    DeleteService(service.get());
    // The manager drops a deleted service only once its open handles are closed, so this one goes
    // before the message.
    service.close();
    std::printf("%s removed.\n", kServiceDisplayName);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, kEventLogSourceKey, kServiceName);
}
