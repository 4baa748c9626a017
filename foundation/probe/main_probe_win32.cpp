// Test probe, started by the win32 tests:
//   report FILE ...                     command line, directory and priority class into FILE
//   exit CODE                           ends with that exit code
//   catalogue FILE LANG SECTION KEY [INSERT]  a catalogue lookup into FILE
//   version FILE [FORMAT]               the own file version into FILE
//   eventlog SEVERITY TEXT              one event-log entry; exit code 0 or 1
//   service                             a service that advances its check points while
//                                       starting and holds its stop until the event
//                                       PlmProbeRelease is set
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/event_log.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"

namespace {

bool WriteText(const char* path, const char* text) {
    FILE* f = fopen(path, "wb");
    if (f == nullptr) return false;
    fputs(text, f);
    return fclose(f) == 0;
}

int Report(const char* path) {
    char directory[MAX_PATH];
    GetCurrentDirectoryA(sizeof directory, directory);
    char text[4000];
    FormatBounded(text, sizeof text, "%s\n%s\n%lu\n", GetCommandLineA(), directory,
                  static_cast<unsigned long>(GetPriorityClass(GetCurrentProcess())));
    return WriteText(path, text) ? 0 : 1;
}

SERVICE_STATUS_HANDLE g_status = nullptr;
SERVICE_STATUS g_state;
HANDLE g_stop = nullptr;

void SetState(DWORD state, DWORD checkPoint, DWORD waitHint) {
    g_state.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    g_state.dwCurrentState = state;
    g_state.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    g_state.dwWin32ExitCode = 0;
    g_state.dwServiceSpecificExitCode = 0;
    g_state.dwCheckPoint = checkPoint;
    g_state.dwWaitHint = waitHint;
    SetServiceStatus(g_status, &g_state);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP) {
        SetState(SERVICE_STOP_PENDING, 1, 100);
        SetEvent(g_stop);
    }
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, char**) {
    g_status = RegisterServiceCtrlHandlerExA("PlmProbe", Control, nullptr);
    if (g_status == nullptr) return;
    g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Longer in all than the tests' time-out, each step shorter.
    for (DWORD checkPoint = 1; checkPoint <= 4; ++checkPoint) {
        SetState(SERVICE_START_PENDING, checkPoint, 200);
        Sleep(150);
    }
    SetState(SERVICE_RUNNING, 0, 0);
    WaitForSingleObject(g_stop, INFINITE);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, "PlmProbeRelease");
    if (release != nullptr) {
        WaitForSingleObject(release, 30000);
        CloseHandle(release);
    }
    SetState(SERVICE_STOPPED, 0, 0);
}

int RunService() {
    SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>("PlmProbe"), ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* mode = argv[1];
    if (strcmp(mode, "report") == 0 && argc >= 3) return Report(argv[2]);
    if (strcmp(mode, "exit") == 0 && argc >= 3) return static_cast<int>(strtol(argv[2], nullptr, 10));
    if (strcmp(mode, "sleep") == 0 && argc >= 3) {
        Sleep(static_cast<DWORD>(strtol(argv[2], nullptr, 10)));
        return 0;
    }
    if (strcmp(mode, "catalogue") == 0 && argc >= 6) {
        SetCatalogLanguage(ToLong(argv[3]));
        char text[2000];
        GetCatalogMessage(text, sizeof text, argv[4], argv[5], argc >= 7 ? argv[6] : nullptr, nullptr,
                          nullptr, nullptr);
        return WriteText(argv[2], text) ? 0 : 1;
    }
    if (strcmp(mode, "version") == 0 && argc >= 3) {
        char text[100];
        GetOwnFileVersion(text, sizeof text, argc >= 4 ? argv[3] : nullptr);
        return WriteText(argv[2], text) ? 0 : 1;
    }
    if (strcmp(mode, "eventlog") == 0 && argc >= 4) return WriteEventLog(argv[3], ToLong(argv[2])) == 0 ? 0 : 1;
    if (strcmp(mode, "service") == 0) return RunService();
    return 2;
}
