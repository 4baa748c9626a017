/*
 * Thin wrappers start, end and release threads, and RunProcess starts a program and may wait for
 * it. It builds the whole command line before creating anything, so an overlong line fails without
 * side effects. Each handle from a successful start is closed again on both the waiting and the
 * non-waiting path.
 */
#include "foundation/programs.h"

#include <cstring>

#include "foundation/strings.h"

HANDLE StartThread(THREAD_ROUTINE routine, void* argument) {
    if (routine == nullptr) return nullptr;
    return CreateThread(nullptr, 0, routine, argument, 0, nullptr);
}

int KillThread(HANDLE thread, int32_t exitCode) {
    return thread != nullptr && TerminateThread(thread, static_cast<DWORD>(exitCode)) ? 1 : 0;
}

void CloseThreadHandle(HANDLE thread) {
    if (thread != nullptr) CloseHandle(thread);
}

namespace {

const int kCommandLineCapacity = 3000;

DWORD PriorityClassOf(int priority) {
    switch (priority) {
    case RunPriorityRealtime: return REALTIME_PRIORITY_CLASS;
    case RunPriorityHigh: return HIGH_PRIORITY_CLASS;
    case RunPriorityIdle: return IDLE_PRIORITY_CLASS;
    default: return NORMAL_PRIORITY_CLASS;
    }
}

// The quoted program and its arguments; false when the line does not fit,
// because a cut line would run a different command.
bool BuildCommandLine(const char* program, const char* arguments, char* line) {
    // The 2 is for the quotes and the 1 for the space: a program of 10 characters with 5 of
    // arguments needs 18. The limit is 2999, leaving one byte for the terminator.
    size_t length = strlen(program) + 2;
    const bool withArguments = !IsBlank(arguments);
    if (withArguments) length += 1 + strlen(arguments);
    if (length > static_cast<size_t>(kCommandLineCapacity - 1)) return false;
    FormatBounded(line, kCommandLineCapacity, "\"%s\"%s%s", program, withArguments ? " " : "",
                  withArguments ? arguments : "");
    return true;
}

}  // namespace

int32_t RunProcess(const char* program, const char* arguments, const char* directory,
                   int priority, int wait, HANDLE stopEvent) {
    if (IsBlank(program)) return -1;
    char line[kCommandLineCapacity];
    if (!BuildCommandLine(program, arguments, line)) return -1;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // Started suspended: a priority class given as a creation flag is not
    // honoured everywhere, so it is set before the program runs.
    if (!CreateProcessA(program, line, nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE | CREATE_SUSPENDED,
                        nullptr, directory, &startup, &process)) {
        return -1;
    }
    SetPriorityClass(process.hProcess, PriorityClassOf(priority));
    ResumeThread(process.hThread);
    // Closing the handle does not end the thread; only the process handle is needed from here on.
    CloseHandle(process.hThread);
    int32_t result = 0;
    if (wait) {
        DWORD exitCode = 0;
        // The process must stay first: WAIT_OBJECT_0 then means that it ended, and it also wins
        // when both are signalled. A set stopEvent gives WAIT_OBJECT_0 + 1 and so -1.
        HANDLE waitFor[2] = {process.hProcess, stopEvent};
        const DWORD count = stopEvent != nullptr ? 2 : 1;
        if (WaitForMultipleObjects(count, waitFor, FALSE, INFINITE) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process.hProcess, &exitCode)) {
            result = -1;
        } else {
            // The mask keeps exit codes apart from the failure answer: a program ending with -1 is
            // reported as 65535.
            result = static_cast<int32_t>(exitCode & 0xFFFFu);
        }
    }
    CloseHandle(process.hProcess);
    return result;
}
