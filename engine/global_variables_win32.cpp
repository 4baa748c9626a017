/*
 * Supplies the system and environment variable lists with values from the running Windows machine,
 * by passing a table of source functions to the shared init code.
 */
#include <windows.h>

#include "engine/global_variables.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"

namespace {

void ComputerName(char* out, int capacity) {
    GetLocalComputerName(out, capacity);
}

void FileVersion(char* out, int capacity) {
    GetOwnFileVersion(out, capacity, "%d.%d.%d");
}

void OemSetting(const char* key, char* out, int capacity) {
    ReadOemSetting(key, "", out, capacity);
}

// GetEnvironmentVariable answers 0 both for a missing name and for an
// empty value, and the size it needs when the value does not fit.
int EnvironmentValue(const char* name, char* out, int capacity) {
    CopyBounded(out, "", capacity);
    if (capacity < 1) return 0;
    // A successful call need not reset the last error, so an old one would make an empty value
    // look like a missing name.
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableA(name, out, static_cast<DWORD>(capacity));
    // A value that fits reports its length without the terminator, so at most capacity - 1.
    // Anything larger is the size needed, and the buffer contents cannot be relied on.
    if (length >= static_cast<DWORD>(capacity)) {
        CopyBounded(out, "", capacity);
        return 0;
    }
    if (length == 0) {
        out[0] = '\0';
        return GetLastError() == ERROR_SUCCESS ? 1 : 0;
    }
    return 1;
}

const GLOBAL_VARIABLE_SOURCES kWindowsSources = {
    ComputerName, FileVersion, OemSetting, ListEnvironmentNames, EnvironmentValue,
};

}  // namespace

void InitSystemVariables() {
    InitSystemVariablesFrom(kWindowsSources);
}

void InitEnvironmentVariables() {
    InitEnvironmentVariablesFrom(kWindowsSources);
}
