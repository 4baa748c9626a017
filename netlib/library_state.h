// The library's process-wide identity, set by the module entry.
#pragma once

#include <windows.h>

#include <cstdint>

HINSTANCE LibraryInstance();
void SetLibraryInstance(HINSTANCE instance);

// The name under which the maker's translation library knows this library.
constexpr const char* kLibraryModuleName = "NETVANEDLL";

// Stored for outside callers; nothing in the library reads it.
void SetLibraryLanguageCode(int32_t code);

// Writes the module file's version as "%d.%d.%d.%d", or "" when the file,
// its version resource or the fixed information cannot be read.
void GetModuleVersionText(HMODULE module, char* text, int32_t capacity);
