// What the service tests share: the program beside the test executables,
// a child process with its output collected, the service control manager's
// view, and a fixture that points the service's settings at a scratch
// directory and removes the service again whatever the test did.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/service_names.h"
#include "engine/settings.h"
#include "foundation/catalogue.h"
#include "foundation/registry.h"
#include "foundation/scrambler.h"
#include "foundation/strings.h"
#include "tests/support/test_support.h"

namespace servicetest {

// A null module handle asks for the running test executable's own path. The cut at the last
// backslash drops the file name and the backslash too: C:\out\tests.exe gives C:\out.
inline std::string ProgramDirectory() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\'));
}

inline std::string PlinmarkPath() { return ProgramDirectory() + "\\Plinmark.exe"; }

// A catalogue text as the service writes it; service messages by default.
inline std::string Catalog(const char* key, const char* insert = nullptr,
                           const char* section = "MESSAGES", const char* insert2 = nullptr) {
    char text[1000];
    GetCatalogMessage(text, sizeof text, section, key, insert, insert2, nullptr, nullptr);
    return text;
}

// Three of the version's four 16-bit parts are joined, the last being left out: a high half of
// 0x00020005 and a low half of 0x00010007 give "2.5.1". A file without version data gives an empty
// string.
inline std::string FileVersion(const std::string& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> data(size);
    // Points into the data buffer once the query succeeds, so that buffer has to outlive every use
    // of it.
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
    // Starts the program with both output streams on one pipe, which keeps them in the order
    // written, and a thread that empties the pipe into output_.
    Child(const std::string& arguments, DWORD flags = 0) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        HANDLE write = nullptr;
        CreatePipe(&read_, &write, &sa, 0);
        // The child inherits handles, but it needs only the writing end; the reading end stays
        // private to the test.
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = write;
        si.hStdError = write;
        std::string command = "\"" + PlinmarkPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
        // CreateProcess takes a command line it may write to, hence a mutable copy with its own
        // terminator.
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                  nullptr, &si, &pi_) != FALSE;
        // The parent has to give up its writing end here. While it stayed open, the reader would
        // never see the pipe end, and joining it would hang.
        CloseHandle(write);
        // Reading goes on beside the child, so one that prints more than the pipe holds isn't
        // blocked while the test waits for its exit. If the start failed, no writer is left and
        // the thread ends at once.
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
        // A child still running is ended first, because that closes its end of the pipe and lets
        // the join below return. The reading end is closed only after the thread has finished with
        // it.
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
        // After a time-out the reader keeps collecting, so a test can look at the partial output
        // or wait again.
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
    // Guards output_, which the reader thread appends to while the test's thread copies it.
    std::mutex lock_;
    std::string output_;
    std::thread reader_;
};

// Runs the program to its end and answers what it printed.
inline std::string RunPlinmark(const std::string& arguments, DWORD* exitCode = nullptr) {
    Child child(arguments);
    // A program that outlasts the default 30 seconds reports STILL_ACTIVE, and the Child's
    // destructor then terminates it.
    DWORD code = child.Wait();
    if (exitCode != nullptr) *exitCode = code;
    return child.output();
}

// Owns one service manager or service handle and closes it at the end of its scope. A failed open
// leaves null, which tests as false and isn't closed.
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

inline SERVICE_STATUS Query(SC_HANDLE service) {
    // Zeroed first: a failed query then answers state 0, which equals no real service state.
    SERVICE_STATUS status = {};
    QueryServiceStatus(service, &status);
    return status;
}

// Polls until the state is reached or the time is up; answers the last status.
inline SERVICE_STATUS WaitForState(SC_HANDLE service, DWORD state, DWORD milliseconds) {
    SERVICE_STATUS status = Query(service);
    for (DWORD waited = 0; status.dwCurrentState != state && waited < milliseconds; waited += 50) {
        Sleep(50);
        status = Query(service);
    }
    return status;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A task pool file of the objects and links (their XML elements).
inline std::string PoolFileText(const std::string& name, const std::string& objects, const std::string& links) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"" + name +
           "\" Version=\"1.0\">\n<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n" + links + "</LINKS>\n</TASKPOOL>\n";
}

// The in plug (Id 1) and an out plug of an object's PLUGS.
inline std::string InPlug() { return "<PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>"; }
inline std::string OutPlug(int id, int val = -1) {
    return "<PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"" + std::to_string(id) + "\" Val=\"" +
           std::to_string(val) + "\"/>";
}

// A password as a task pool file stores it.
inline std::string ScrambledPassword(const char* password) {
    char scrambled[100];
    CopyBounded(scrambled, password, sizeof scrambled);
    char keyWord[256];
    GetScramblerKeyWord(keyWord, sizeof keyWord);
    ScramblePassword(keyWord, scrambled);
    return scrambled;
}

// An active link from the plug to the in plug (Id 1) of the object to.
inline std::string LinkElement(const std::string& from, int fromPlug, const std::string& to) {
    return "<LINK FromObject=\"" + from + "\" FromPlug=\"" + std::to_string(fromPlug) + "\" ToObject=\"" + to +
           "\" ToPlug=\"1\" Active=\"1\"/>\n";
}

// The committed memory of the service's process at its peak so far, in
// bytes; 0 when it cannot be read.
inline SIZE_T PeakServiceMemory(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status = {};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                              &needed))
        return 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, status.dwProcessId);
    if (process == nullptr) return 0;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    const SIZE_T peak =
        K32GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
    CloseHandle(process);
    return peak;
}

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings left by an interrupted run must not leak into this test.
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
    // Polls the log until it holds the text or the time is up.
    bool WaitForLog(const std::string& text, DWORD milliseconds) {
        // The log is read before the time is checked, so a limit of 0 still gets one look, and the
        // last sleep is followed by another.
        for (DWORD waited = 0;; waited += 50) {
            if (Contains(Log(), text)) return true;
            if (waited >= milliseconds) return false;
            Sleep(50);
        }
    }

    static void RemoveIfInstalled() {
        ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        // Without an installed service this handle is null and the block is skipped; the event log
        // key is deleted either way.
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        if (service) {
            SERVICE_STATUS status;
            ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
            // Gives the stop up to 100 rounds of 100 ms, about ten seconds, before the deletion is
            // asked for.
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

// The fixture of tests that install the service and start it.
class InstalledServiceFixture : public ServiceFixture {
protected:
    static constexpr DWORD kStartMs = 10000;

    void TearDown() override {
        service_.reset();
        manager_.reset();
        ServiceFixture::TearDown();
    }
    void InstallAndStart() {
        RunPlinmark("-install");
        manager_.emplace(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        service_.emplace(OpenServiceA(manager_->get(), kServiceName, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(*service_) << GetLastError();
        ASSERT_TRUE(::StartServiceA(service_->get(), 0, nullptr)) << GetLastError();
        ASSERT_EQ(WaitForState(service_->get(), SERVICE_RUNNING, kStartMs).dwCurrentState,
                  static_cast<DWORD>(SERVICE_RUNNING));
    }
    SERVICE_STATUS StopAndWait(DWORD milliseconds) {
        SERVICE_STATUS status = {};
        ControlService(service_->get(), SERVICE_CONTROL_STOP, &status);
        return WaitForState(service_->get(), SERVICE_STOPPED, milliseconds);
    }

    // Optional, because the handles open only after the install and a test may drop them early to
    // install again.
    std::optional<ScHandle> manager_;
    std::optional<ScHandle> service_;
};

}  // namespace servicetest
