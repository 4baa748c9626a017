/*
 * Formats text into a caller's buffer with vsnprintf, keeps it terminated and answers the length
 * stored, not the length wanted.
 */
#include <cstdarg>
#include <cstdio>

#include "foundation/strings.h"

int FormatBounded(char* out, int capacity, const char* format, ...) {
    if (out == nullptr || capacity < 1) return 0;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(out, static_cast<size_t>(capacity), format, args);
    va_end(args);
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    return n < capacity ? n : capacity - 1;
}
