// Whole-file reads and writes for the library's own use.
#pragma once

#include <cstdint>

// Adds a NUL behind the data, so the buffer is also a text.
constexpr int32_t kReadWholeFileAsText = 0x10;

// Reads the file into a new heap buffer of its length plus one byte (release
// with free()). 0, 14 when the buffer cannot be had, or the Windows error
// code of the failed open, seek or read; on failure *buffer stays none.
int32_t ReadWholeFile(const char* path, char** buffer, int32_t* length, int32_t flags);

// Replaces the file by the bytes in one write: 0 or the Windows error code.
int32_t WriteWholeFile(const char* path, const void* data, int32_t length);
