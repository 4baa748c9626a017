// The line rules of READ-FILE: a line is the bytes up to and including a
// line feed, at most kMaxLineBytes of them, trimmed at both ends by the
// trim flags of the action's Options.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int kMaxLineBytes = 9999;
constexpr int kLineCapacity = kMaxLineBytes + 1;

// Reads the next line into line (capacity kLineCapacity) and terminates it;
// answers the bytes read, 0 when the file had no byte left.
int32_t ReadNextLine(FILE* file, char* line);

// The last line of the final bytes of a file (count of them in bytes):
// a line feed at the very end is dropped, then the line is what follows
// the last line feed left, or all bytes when there is none. Written into
// line (capacity kLineCapacity).
void LastLineOf(const char* bytes, int32_t count, char* line);

// Options bits 2 and 3 trim the end, bits 0 and 1 the beginning: 1 blanks,
// 2 the control bytes below 32, 3 both. The end is trimmed first.
void TrimLine(char* line, int32_t options);
