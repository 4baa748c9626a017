// Small queries of the system and the program's surroundings.
#pragma once

#include <cstdint>

// The system's text for a Windows error code (usually ending in CR LF);
// "" and 0 when it has none.
int GetSystemErrorText(uint32_t code, char* out, int capacity);

// key of section "OEM" of the file named like the program with ".oem".
void ReadOemSetting(const char* key, const char* defaultText, char* out, int capacity);

// "Content Type" of the file's extension, else "application/octet-stream".
void GetMimeTypeForFile(const char* path, char* out, int capacity);

// The names of the process environment, each followed by a TAB.
void ListEnvironmentNames(char* out, int capacity);
// The same over an environment block (strings ended by an empty one).
void ListEnvironmentNamesFromBlock(const char* block, char* out, int capacity);

// The program's file version by format (blank: "%d.%d.%d.%d"); "" without one.
void GetOwnFileVersion(char* out, int capacity, const char* format);

// "" when the name cannot be read or does not fit.
void GetLocalComputerName(char* out, int capacity);
