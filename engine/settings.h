// The service's registry settings: string values below the registry root,
// numbers stored as decimal text. These functions always go to the registry;
// what reports read all the time comes from the copy of settings_copy.h,
// which a write through them marks stale.
#pragma once

#include <windows.h>

#include <cstdint>

// Creates or opens root\key and sets a string value; a null text counts as
// "". Nothing is written when the key cannot be created.
void WriteRegistryText(HKEY hive, const char* root, const char* key, const char* valueName,
                       const char* text);
// The value's decimal text as a number; fallback when the key, the value or
// a string value of that name is missing.
int32_t ReadRegistryLong(HKEY hive, const char* root, const char* key, const char* valueName,
                         int32_t fallback);
int RegistryKeyExists(HKEY hive, const char* root, const char* key);
void DeleteRegistryKey(HKEY hive, const char* root, const char* key);
// 0 or the Windows error code of opening the key or deleting the value.
int32_t DeleteRegistryValue(HKEY hive, const char* root, const char* key, const char* valueName);

// A number under the service's own key "Settings".
int32_t ReadServiceSetting(const char* valueName, int32_t fallback);

// Start\TaskPoolDirectory, or the program's own directory when blank.
void GetTaskPoolDirectory(char* out, int capacity);

// The running program's full path; "" when it does not fit.
void GetProgramPath(char* out, int capacity);
