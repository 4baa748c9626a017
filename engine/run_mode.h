// How this process was started: as the service, or for one console job.
// Set once from the command line before any other thread runs.
#pragma once

enum RUN_MODE { RunModeService = 0, RunModeInstall = 1, RunModeRemove = 2, RunModeDebug = 3, RunModeHelp = 4 };

// Every argument after the program name that names an option sets the mode,
// so the last one given wins; options match without regard to case and
// anything else is ignored.
void ParseCommandLine(int argc, const char* const* argv);

int GetRunMode();
void SetRunMode(int mode);

// The option list, on standard output.
void PrintUsage();
