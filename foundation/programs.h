// Worker threads and started programs.
#pragma once

#include <windows.h>

#include <cstdint>

typedef DWORD(WINAPI* THREAD_ROUTINE)(void* argument);

// Starts routine(argument) at once with the default stack; null on failure.
HANDLE StartThread(THREAD_ROUTINE routine, void* argument);
// Ends the thread without letting it clean up; nonzero when done.
int KillThread(HANDLE thread, int32_t exitCode);
void CloseThreadHandle(HANDLE thread);

// Priorities of RunProcess; any other value runs the program at normal priority.
enum { RunPriorityRealtime = 1, RunPriorityHigh = 2, RunPriorityIdle = 4 };

// Starts program (not searched along the path) with "program" arguments as
// its command line in a new console window. -1 when it cannot be started or
// the command line would exceed 2999 characters; without wait 0; with wait
// the low 16 bits of its exit code. A wait also ends, with -1, when
// stopEvent (if given) is set; the program then runs on by itself.
int32_t RunProcess(const char* program, const char* arguments, const char* directory,
                   int priority, int wait, HANDLE stopEvent = nullptr);
