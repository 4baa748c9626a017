// The service program as the service control manager and a console see it:
// installed, started, paused, continued, interrogated, stopped and removed
// for real. Runs in a prefix of its own, which it also holds open: a service
// process ends when the prefix's last ordinary process does.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log_line.h"
#include "tests/service_test_support.h"

using namespace servicetest;

namespace {

class ServiceLifecycle : public ServiceFixture {};

}  // namespace


// Reads the registration back from the service manager and the registry instead of relying on the
// printed text. The options are spelled -Install and -REMOVE here and in small letters elsewhere,
// so their case must not matter.
TEST_F(ServiceLifecycle, InstallRegistersTheServiceAndItsEventSourceAndRemoveTakesBoth) {
    EXPECT_EQ(RunPlinmark("-Install"), std::string(kServiceDisplayName) + " installed.\r\n");
    {
        // The block closes these handles before the removal. Windows keeps a deleted service
        // registered until its last handle is closed, so an open one would let OpenServiceA
        // succeed below.
        ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(service) << GetLastError();
        std::vector<char> buffer(8192);
        // The strings that config points to lie in the same buffer, behind the struct, so the
        // buffer must outlive their use.
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        DWORD needed = 0;
        ASSERT_TRUE(QueryServiceConfigA(service.get(), config, buffer.size(), &needed));
        // SERVICE_WIN32_OWN_PROCESS (0x10) with SERVICE_INTERACTIVE_PROCESS (0x100).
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
    // The program itself is registered as the file that holds the event messages.
    EXPECT_EQ(messageFile, PlinmarkPath());

    // Never started: no stopping text.
    EXPECT_EQ(RunPlinmark("-REMOVE"), std::string(kServiceDisplayName) + " removed.\r\n");
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    EXPECT_FALSE(ScHandle(OpenServiceA(manager.get(), kServiceName, SERVICE_QUERY_STATUS)));
    // Read before the registry lookup, which may set an error code of its own.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kEventLogSourceKey, kServiceName));
}

// Takes one service process through its states in order; each step starts from the state the one
// before has confirmed, so a failed wait ends the test.
TEST_F(ServiceLifecycle, StartPauseContinueInterrogateAndStopUnderTheManager) {
    RunPlinmark("-install");
    ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
    ASSERT_TRUE(service);
    ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr)) << GetLastError();
    SERVICE_STATUS status = WaitForState(service.get(), SERVICE_RUNNING, 10000);
    ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    // The mask 0x30 removes the interactive bit: 0x110 becomes 0x10.
    EXPECT_EQ(status.dwServiceType & SERVICE_WIN32, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    // Stop (1), pause and continue (2) and shutdown (4).
    EXPECT_EQ(status.dwControlsAccepted, 7u);
    EXPECT_EQ(status.dwCheckPoint, 0u);
    std::string version = FileVersion(PlinmarkPath());
    ASSERT_FALSE(version.empty());
    EXPECT_TRUE(Contains(Log(), " (Info) " + Catalog("ServiceStarted", version.c_str()) + "\r\n")) << Log();
    // An empty pool directory is logged as an error, yet the service keeps running.
    EXPECT_TRUE(Contains(Log(), " (Error) " + Catalog("NoTasks", pools_.c_str()) + "\r\n")) << Log();

    // Idle, the loop reads the state once a second.
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_PAUSE, &status));
    // One idle second plus slack for a slow machine.
    status = WaitForState(service.get(), SERVICE_PAUSED, 2500);
    ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));
    // Taken before the interrogation, because each report in the paused state is expected to raise
    // the check point by one, while the running state further down reports 0.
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
    // Has to hold before the next line: with the text not found, find would give npos and the
    // substr position would be meaningless.
    ASSERT_TRUE(Contains(log, stopped)) << log;
    // The dash line must be the very last thing in the log, with nothing written after the stop
    // message.
    EXPECT_EQ(log.substr(log.find(stopped) + stopped.size()), std::string(kLogDashLine) + "\r\n");
}

TEST_F(ServiceLifecycle, RemoveStopsARunningServiceFirst) {
    RunPlinmark("-install");
    {
        // Closed before -remove runs, so that no handle of the test delays the deletion.
        ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        ASSERT_TRUE(StartServiceA(service.get(), 0, nullptr));
        ASSERT_EQ(WaitForState(service.get(), SERVICE_RUNNING, 10000).dwCurrentState,
                  static_cast<DWORD>(SERVICE_RUNNING));
    }
    std::string name = kServiceDisplayName;
    std::string out = RunPlinmark("-remove");
    // rfind with position 0 tests for a prefix. Only the first dot is demanded, so more may follow
    // while the program waits.
    EXPECT_EQ(out.rfind("Stopping " + name + ".", 0), 0u) << out;
    EXPECT_TRUE(Contains(out, "\r\n" + name + " stopped.\r\n" + name + " removed.\r\n")) << out;
    EXPECT_TRUE(Contains(Log(), kLogDashLine));
}

TEST_F(ServiceLifecycle, FromAConsoleWithoutOptionsTheDispatcherFailsAndTheExitCodeIsZero) {
    // Starts at a value other than the expected 0, so an exit code that was never filled in fails
    // the check.
    DWORD code = STILL_ACTIVE;
    RunPlinmark("", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Contains(Log(), " (Error) " + Catalog("StartServiceCtrlDispatcherFailed") + "\r\n")) << Log();
}

// -install comes before -remove, so the removal finds a service and the last run starts without
// one. The old line is written anew each round, since the round before has cleared it.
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
    // The event may only be sent once the service reports its start; earlier, the child might not
    // yet have its own handler and would be ended by the default one.
    ASSERT_TRUE(child.WaitForOutput(started, 10000)) << child.output();
    // Group 0 means all processes that share this console, the test included.
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    // Exit code 0 shows an orderly end; the default Ctrl+C handling ends a process with
    // 0xC000013A.
    EXPECT_EQ(child.Wait(10000), 0u);
    std::string name = kServiceDisplayName;
    std::string out = child.output();
    EXPECT_EQ(out.rfind("Debugging " + name + ".\r\n", 0), 0u) << out;
    // In this mode log entries appear on the console as well as in the log file, which is checked
    // further down.
    EXPECT_TRUE(Contains(out, " (Info) " + started + "\r\n")) << out;
    EXPECT_TRUE(Contains(out, " (Error) " + Catalog("NoTasks", pools_.c_str()) + "\r\n")) << out;
    EXPECT_TRUE(Contains(out, "Stopping " + name + " with Ctrl+C.\r\n")) << out;
    EXPECT_TRUE(Contains(out, " (Info) " + Catalog("ServiceStopped", version.c_str()) + "\r\n")) << out;
    std::string log = Log();
    EXPECT_FALSE(Contains(log, "old line"));
    EXPECT_TRUE(Contains(log, started));
    EXPECT_TRUE(Contains(log, kLogDashLine));
}
