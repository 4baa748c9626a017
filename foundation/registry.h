// Registry strings and the process-wide settings root under
// HKEY_LOCAL_MACHINE, set once at start before any reader runs.
#pragma once

void SetRegistryRoot(const char* keyPath);
const char* GetRegistryRoot();

// out = keyPath, then "\" and subKey when subKey is given.
void JoinRegistryPath(const char* keyPath, const char* subKey, char* out, int capacity);

#ifdef _WIN32
#include <windows.h>

// The string value into out; out keeps the default when the key or value is
// missing or the value does not fit.
void ReadRegistryString(HKEY hive, const char* keyPath, const char* subKey, const char* valueName,
                        const char* defaultText, char* out, int capacity);

// ReadRegistryString below the registry root of HKEY_LOCAL_MACHINE.
void ReadSettingString(const char* subKey, const char* valueName, const char* defaultText, char* out,
                       int capacity);
#endif
