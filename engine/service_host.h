// The service program's frame: main function, the service control
// manager's entry points, the console run for debugging, install and remove.
#pragma once

#include <cstdint>

// The program's main function; always answers 0.
int ServiceProgramMain(int argc, char** argv);

// Console texts only; they report nothing.
void InstallService();
void RemoveService();

// Hands the calling thread to the service control manager until the service
// has stopped; 0 when the dispatcher cannot start (started from a console).
int RunServiceDispatcher();

// RunService on the main thread until Ctrl+C or Ctrl+Break.
void RunDebug();

// The text of the calling thread's last Windows error as "text (0xcode)",
// or "" when the system has none; valid until the thread's next call.
const char* LastErrorText();
