/*
 * Cuts lines out of a file or a block of bytes and trims them in place, keeping nothing between
 * calls.
 */
#include "actions/read_file_lines.h"

#include <cstring>

#include "foundation/strings.h"

namespace {

constexpr int kBlank = 32;

void TrimBy(char* line, int32_t flags, int (*trim)(char*, int, int)) {
    // The ranges include both ends: blank alone, 0 to 31, or 0 to 32.
    switch (flags & 3) {
    case 1: trim(line, kBlank, kBlank); return;
    case 2: trim(line, 0, kBlank - 1); return;
    case 3: trim(line, 0, kBlank); return;
    default: return;
    }
}

}  // namespace

int32_t ReadNextLine(FILE* file, char* line) {
    int32_t count = 0;
    while (count < kMaxLineBytes) {
        // Kept as an int so that EOF stays apart from the byte 255.
        int c = getc(file);
        if (c == EOF) break;
        line[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[count] = '\0';
    return count;
}

void LastLineOf(const char* bytes, int32_t count, char* line) {
    if (count > kMaxLineBytes) {
        bytes += count - kMaxLineBytes;
        count = kMaxLineBytes;
    }
    // Only one line feed is dropped, so "a\n\n" has an empty last line.
    if (count > 0 && bytes[count - 1] == '\n') --count;
    int32_t start = count;
    while (start > 0 && bytes[start - 1] != '\n') --start;
    memcpy(line, bytes + start, static_cast<size_t>(count - start));
    line[count - start] = '\0';
}

void TrimLine(char* line, int32_t options) {
    // The shift brings bits 2 and 3 to where TrimBy looks.
    TrimBy(line, options >> 2, TrimRightRange);
    TrimBy(line, options, TrimLeftRange);
}
