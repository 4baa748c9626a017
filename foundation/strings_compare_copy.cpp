/*
 * Orders, copies, joins and duplicates zero-terminated texts. Both comparisons go through one sign
 * helper, so callers see exactly -1, 0 or 1. The bounded writers measure at most capacity - 1
 * bytes first and then move that many, while a duplicate is heap memory that the caller hands back
 * to ReleaseString.
 */
#include <cstdlib>
#include <cstring>

#include "foundation/strings.h"

namespace {

// Only A-Z fold: texts are Windows-1252 and no locale may change an order
// that sorted keyword tables rely on.
unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

int SignOfDifference(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

}  // namespace

int CompareNoCase(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    // A shorter b ends the loop too: its terminator differs from the current byte of a, so q
    // cannot run past it.
    while (*p != '\0' && FoldAscii(*p) == FoldAscii(*q)) {
        ++p;
        ++q;
    }
    return SignOfDifference(FoldAscii(*p) - FoldAscii(*q));
}

int CompareExact(const char* a, const char* b) {
    return SignOfDifference(strcmp(a ? a : "", b ? b : ""));
}

void CopyBounded(char* target, const char* source, int capacity) {
    if (target == nullptr || capacity < 1) return;
    if (source == nullptr) source = "";
    size_t limit = static_cast<size_t>(capacity - 1);
    size_t length = strnlen(source, limit);
    memmove(target, source, length);
    // Clears the whole remainder, so capacity must not exceed the real buffer size: "abc" at
    // capacity 6 is followed by three zero bytes.
    memset(target + length, 0, static_cast<size_t>(capacity) - length);
}

void AppendBounded(char* target, const char* source, int capacity) {
    if (target == nullptr || capacity < 1 || source == nullptr) return;
    size_t limit = static_cast<size_t>(capacity - 1);
    size_t used = strnlen(target, limit);
    // A target that is full, or has no terminator within the limit, stays as it is. At capacity 6,
    // "abc" plus "defg" gives "abcde".
    if (used >= limit) return;
    size_t length = strnlen(source, limit - used);
    memmove(target + used, source, length);
    target[used + length] = '\0';
}

char* DuplicateString(const char* text) {
    if (text == nullptr) return nullptr;
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(size));
    if (copy == nullptr) return nullptr;
    memcpy(copy, text, size);
    return copy;
}

void ReleaseString(char* text) { free(text); }
