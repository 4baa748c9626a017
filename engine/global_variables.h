// Filling the three process-wide variable lists at service start: the
// system values under "Sys.", the process environment under "Env." and the
// administrator's parameters.xml under "Par.". Each fill runs once on the
// service thread before any task pool is loaded, so before any worker can
// read the lists.
#pragma once

// Where the static system values and the environment come from. The service
// takes them from Windows; the tests hand in their own.
struct GLOBAL_VARIABLE_SOURCES {
    void (*computerName)(char* out, int capacity);
    // The service program's file version as "%d.%d.%d".
    void (*fileVersion)(char* out, int capacity);
    // A key of the program's .oem file, "" when absent.
    void (*oemSetting)(const char* key, char* out, int capacity);
    // Every name of the process environment, each followed by a TAB.
    void (*environmentNames)(char* out, int capacity);
    // 1 with the whole value in out; 0 with out "" when the name has no
    // value or the value does not fit.
    int (*environmentValue)(const char* name, char* out, int capacity);
};

// Append the fifteen Sys. variables: eleven clock variables, computed at
// each read, then computer name, version and the two service names.
void InitSystemVariablesFrom(const GLOBAL_VARIABLE_SOURCES& sources);
// Append one Env. variable per environment name.
void InitEnvironmentVariablesFrom(const GLOBAL_VARIABLE_SOURCES& sources);

// The same from Windows itself; the Windows build only.
void InitSystemVariables();
void InitEnvironmentVariables();

// Empties Par., then fills it from parameters.xml in the directory. A blank
// directory or a missing file leaves it empty without a report; a file that
// cannot be read or parsed is reported and leaves it empty too.
void LoadParameterVariables(const char* directory);
