// The service program as the service control manager and a console see it:
// installed, started, paused, continued, interrogated, stopped and removed
// for real. Runs in a prefix of its own, which it also holds open: a service
// process ends when the prefix's last ordinary process does.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log_line.h"
#include "engine/service_names.h"
#include "engine/settings.h"
#include "foundation/catalogue.h"
#include "foundation/registry.h"
#include "foundation/strings.h"
#include "tests/support/test_support.h"

namespace {

std::string ProgramDirectory() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\'));
}

std::string PlinmarkPath() { return ProgramDirectory() + "\\Plinmark.exe"; }

std::string Catalog(const char* key, const char* insert = nullptr) {
    char text[1000];
    GetCatalogMessage(text, sizeof text, "MESSAGES", key, insert, nullptr, nullptr, nullptr);
    return text;
}

std::string FileVersion(const std::string& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length)) {
        return "";
    }
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS));
}

// A started program with its standard output and error collected.
class Child {
public:
    Child(const std::string& arguments, DWORD flags = 0) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        HANDLE write = nullptr;
        CreatePipe(&read_, &write, &sa, 0);
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = write;
        si.hStdError = write;
        std::string command = "\"" + PlinmarkPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                  nullptr, &si, &pi_) != FALSE;
        CloseHandle(write);
        reader_ = std::thread([this] {
            char buffer[512];
            DWORD n = 0;
            while (ReadFile(read_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                std::lock_guard<std::mutex> hold(lock_);
                output_.append(buffer, n);
            }
        });
    }
    ~Child() {
        if (started_ && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
        if (reader_.joinable()) reader_.join();
        CloseHandle(read_);
        if (started_) {
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
        }
    }
    bool started() const { return started_; }
    DWORD id() const { return pi_.dwProcessId; }
    // The exit code, or STILL_ACTIVE when it has not ended within the time.
    DWORD Wait(DWORD milliseconds = 30000) {
        if (WaitForSingleObject(pi_.hProcess, milliseconds) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(pi_.hProcess, &code);
        // Its output is complete once the pipe has closed.
        if (reader_.joinable()) reader_.join();
        return code;
    }
    std::string output() {
        std::lock_guard<std::mutex> hold(lock_);
        return output_;
    }
    bool WaitForOutput(const std::string& text, DWORD milliseconds) {
        for (DWORD waited = 0; waited < milliseconds; waited += 20) {
            if (output().find(text) != std::string::npos) return true;
            Sleep(20);
        }
        return false;
    }

private:
    HANDLE read_ = nullptr;
    PROCESS_INFORMATION pi_ = {};
    bool started_ = false;
    std::mutex lock_;
    std::string output_;
    std::thread reader_;
};

// Runs the program to its end and answers what it printed.
std::string RunPlinmark(const std::string& arguments, DWORD* exitCode = nullptr) {
    Child child(arguments);
    DWORD code = child.Wait();
    if (exitCode != nullptr) *exitCode = code;
    return child.output();
}

class ScHandle {
public:
    explicit ScHandle(SC_HANDLE h) : h_(h) {}
    ~ScHandle() {
        if (h_ != nullptr) CloseServiceHandle(h_);
    }
    SC_HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    SC_HANDLE h_;
};

class ServiceLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegistryRoot);
        log_ = dir_.join("service.log");
        pools_ = dir_.join("pools");
        CreateDirectoryA(pools_.c_str(), nullptr);
        Set("Settings", "LogFile", log_);
        Set("Start", "TaskPoolDirectory", pools_);
        SetRegistryRoot(kRegistryRoot);
    }
    void TearDown() override {
        RemoveIfInstalled();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegistryRoot);
    }
    void Set(const char* key, const char* name, const std::string& value) {
        WriteRegistryText(HKEY_LOCAL_MACHINE, kRegistryRoot, key, name, value.c_str());
    }
    std::string Log() { return testsupport::ReadFile(log_); }

    static void RemoveIfInstalled() {
        ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        if (service) {
            SERVICE_STATUS status;
            ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
            for (int i = 0; i < 100 && QueryServiceStatus(service.get(), &status) &&
                            status.dwCurrentState != SERVICE_STOPPED;
                 ++i) {
                Sleep(100);
            }
            DeleteService(service.get());
        }
        char key[300];
        FormatBounded(key, sizeof key, "%s\\%s", kEventLogSourceKey, kServiceName);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    }

    testsupport::TempDir dir_;
    std::string log_;
    std::string pools_;
};

SERVICE_STATUS Query(SC_HANDLE service) {
    SERVICE_STATUS status = {};
    QueryServiceStatus(service, &status);
    return status;
}

// Polls until the state is reached or the time is up; answers the last status.
SERVICE_STATUS WaitForState(SC_HANDLE service, DWORD state, DWORD milliseconds) {
    SERVICE_STATUS status = Query(service);
    for (DWORD waited = 0; status.dwCurrentState != state && waited < milliseconds; waited += 50) {
        Sleep(50);
        status = Query(service);
    }
    return status;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(ServiceLifecycle, InstallRegistersTheServiceAndItsEventSourceAndRemoveTakesBoth) {
    EXPECT_EQ(RunPlinmark("-Install"), std::string(kServiceDisplayName) + " installed.\r\n");
    {
        ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(service) << GetLastError();
        std::vector<char> buffer(8192);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        DWORD needed = 0;
        ASSERT_TRUE(QueryServiceConfigA(service.get(), config, buffer.size(), &needed));
        EXPECT_EQ(config->dwServiceType, 0x110u);
        EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_DEMAND_START));
        EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
        EXPECT_STREQ(config->lpDisplayName, kServiceDisplayName);
        EXPECT_STREQ(config->lpBinaryPathName, PlinmarkPath().c_str());
        std::vector<char> described(8192);
        ASSERT_TRUE(QueryServiceConfig2A(service.get(), SERVICE_CONFIG_DESCRIPTION,
                                         reinterpret_cast<BYTE*>(described.data()), described.size(),
                                         &needed));
        EXPECT_STREQ(reinterpret_cast<SERVICE_DESCRIPTIONA*>(described.data())->lpDescription,
                     kServiceDescription);
    }
    char messageFile[MAX_PATH] = "";
    ReadRegistryString(HKEY_LOCAL_MACHINE, kEventLogSourceKey, kServiceName, "EventMessageFile", "",
                       messageFile, sizeof messageFile);
    EXPECT_EQ(messageFile, PlinmarkPath());

    // Never started: no stopping text.
    EXPECT_EQ(RunPlinmark("-REMOVE"), std::string(kServiceDisplayName) + " removed.\r\n");
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    EXPECT_FALSE(ScHandle(OpenServiceA(manager.get(), kServiceName, SERVICE_QUERY_STATUS)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kEventLogSourceKey, kServiceName));
}

TEST_F(ServiceLifecycle, StartPauseContinueInterrogateAndStopUnderTheManager) {
    RunPlinmark("-install");
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
    ASSERT_TRUE(service);
    ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr)) << GetLastError();
    SERVICE_STATUS status = WaitForState(service.get(), SERVICE_RUNNING, 10000);
    ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(status.dwServiceType & SERVICE_WIN32, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(status.dwControlsAccepted, 7u);
    EXPECT_EQ(status.dwCheckPoint, 0u);
    std::string version = FileVersion(PlinmarkPath());
    ASSERT_FALSE(version.empty());
    EXPECT_TRUE(Contains(Log(), " (Info) " + Catalog("ServiceStarted", version.c_str()) + "\r\n")) << Log();
    EXPECT_TRUE(Contains(Log(), " (Error) " + Catalog("NoTasks", pools_.c_str()) + "\r\n")) << Log();

    // Idle, the loop reads the state once a second.
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_PAUSE, &status));
    status = WaitForState(service.get(), SERVICE_PAUSED, 2500);
    ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));
    DWORD pausedCheckPoint = status.dwCheckPoint;
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_INTERROGATE, &status));
    status = Query(service.get());
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));
    EXPECT_EQ(status.dwCheckPoint, pausedCheckPoint + 1);
    EXPECT_EQ(status.dwWaitHint, 0u);

    // Paused, it looks every five seconds.
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_CONTINUE, &status));
    status = WaitForState(service.get(), SERVICE_RUNNING, 7000);
    ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_INTERROGATE, &status));
    EXPECT_EQ(Query(service.get()).dwCheckPoint, 0u);

    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    status = WaitForState(service.get(), SERVICE_STOPPED, 5000);
    ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(status.dwWin32ExitCode, 0u);
    std::string stopped = " (Info) " + Catalog("ServiceStopped", version.c_str()) + "\r\n";
    std::string log = Log();
    ASSERT_TRUE(Contains(log, stopped)) << log;
    EXPECT_EQ(log.substr(log.find(stopped) + stopped.size()), std::string(kLogDashLine) + "\r\n");
}

TEST_F(ServiceLifecycle, RemoveStopsARunningServiceFirst) {
    RunPlinmark("-install");
    {
        ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr));
        ASSERT_EQ(WaitForState(service.get(), SERVICE_RUNNING, 10000).dwCurrentState,
                  static_cast<DWORD>(SERVICE_RUNNING));
    }
    std::string name = kServiceDisplayName;
    std::string out = RunPlinmark("-remove");
    EXPECT_EQ(out.rfind("Stopping " + name + ".", 0), 0u) << out;
    EXPECT_TRUE(Contains(out, "\r\n" + name + " stopped.\r\n" + name + " removed.\r\n")) << out;
    EXPECT_TRUE(Contains(Log(), kLogDashLine));
}

TEST_F(ServiceLifecycle, FromAConsoleWithoutOptionsTheDispatcherFailsAndTheExitCodeIsZero) {
    DWORD code = STILL_ACTIVE;
    RunPlinmark("", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Contains(Log(), " (Error) " + Catalog("StartServiceCtrlDispatcherFailed") + "\r\n")) << Log();
}

TEST_F(ServiceLifecycle, ClearLogOnStartInEveryMode) {
    Set("Settings", "ClearLogOnStart", "1");
    for (const char* arguments : {"-?", "-install", "-remove", ""}) {
        ASSERT_TRUE(testsupport::WriteFile(log_, "old line\r\n"));
        DWORD code = STILL_ACTIVE;
        RunPlinmark(arguments, &code);
        EXPECT_EQ(code, 0u) << arguments;
        EXPECT_FALSE(Contains(Log(), "old line")) << arguments;
    }
}

TEST_F(ServiceLifecycle, DebugRunsOnTheConsoleUntilAConsoleEvent) {
    // A console of our own that the child shares; the Ctrl+C event goes to
    // every process of it. This one ignores it, but only once the child has
    // started: children inherit that.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    Set("Settings", "ClearLogOnStart", "1");
    ASSERT_TRUE(testsupport::WriteFile(log_, "old line\r\n"));
    Child child("-Debug");
    SetConsoleCtrlHandler(nullptr, TRUE);
    ASSERT_TRUE(child.started());
    std::string version = FileVersion(PlinmarkPath());
    std::string started = Catalog("ServiceStarted", version.c_str());
    ASSERT_TRUE(child.WaitForOutput(started, 10000)) << child.output();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    EXPECT_EQ(child.Wait(10000), 0u);
    std::string name = kServiceDisplayName;
    std::string out = child.output();
    EXPECT_EQ(out.rfind("Debugging " + name + ".\r\n", 0), 0u) << out;
    EXPECT_TRUE(Contains(out, " (Info) " + started + "\r\n")) << out;
    EXPECT_TRUE(Contains(out, " (Error) " + Catalog("NoTasks", pools_.c_str()) + "\r\n")) << out;
    EXPECT_TRUE(Contains(out, "Stopping " + name + " with Ctrl+C.\r\n")) << out;
    EXPECT_TRUE(Contains(out, " (Info) " + Catalog("ServiceStopped", version.c_str()) + "\r\n")) << out;
    std::string log = Log();
    EXPECT_FALSE(Contains(log, "old line"));
    EXPECT_TRUE(Contains(log, started));
    EXPECT_TRUE(Contains(log, kLogDashLine));
}
