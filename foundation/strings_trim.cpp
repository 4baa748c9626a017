/*
 * Cuts characters from one end of a text in place. Each public function hands a test for the
 * characters to drop to one of two shared loops, which return 1 when something was cut, else 0,
 * also for a null text. Characters reach the test as unsigned, so bytes from 128 up do not pass
 * for negative, and thus low, values.
 */
#include <cstring>

#include "foundation/strings.h"

namespace {

template <typename Remove>
int TrimRightWhere(char* text, Remove remove) {
    if (text == nullptr) return 0;
    size_t length = strlen(text);
    size_t kept = length;
    while (kept > 0 && remove(static_cast<unsigned char>(text[kept - 1]))) --kept;
    // This is written even when nothing was cut, so the text must be writable in either case.
    text[kept] = '\0';
    return kept < length ? 1 : 0;
}

template <typename Remove>
int TrimLeftWhere(char* text, Remove remove) {
    if (text == nullptr) return 0;
    size_t skipped = 0;
    while (text[skipped] != '\0' && remove(static_cast<unsigned char>(text[skipped]))) ++skipped;
    if (skipped == 0) return 0;
    // Source and target overlap, hence memmove; the + 1 brings the NUL along.
    memmove(text, text + skipped, strlen(text + skipped) + 1);
    return 1;
}

// Asked for NUL, strchr finds the end of set itself, hence the test before it.
bool InSet(const char* set, unsigned char c) { return c != '\0' && strchr(set, c) != nullptr; }

}  // namespace

int TrimRight(char* text) {
    return TrimRightWhere(text, [](unsigned char c) { return c <= 32; });
}

int TrimRightControls(char* text) {
    return TrimRightWhere(text, [](unsigned char c) { return c <= 31; });
}

int TrimLeft(char* text) {
    return TrimLeftWhere(text, [](unsigned char c) { return c <= 32; });
}

int TrimLeftControls(char* text) {
    return TrimLeftWhere(text, [](unsigned char c) { return c <= 31; });
}

// Both bounds belong to the range; with low above high nothing is removed.
int TrimRightRange(char* text, int low, int high) {
    return TrimRightWhere(text, [low, high](unsigned char c) { return c >= low && c <= high; });
}

int TrimLeftRange(char* text, int low, int high) {
    return TrimLeftWhere(text, [low, high](unsigned char c) { return c >= low && c <= high; });
}

int TrimRightSet(char* text, const char* set) {
    if (set == nullptr) return 0;
    return TrimRightWhere(text, [set](unsigned char c) { return InSet(set, c); });
}

int TrimLeftSet(char* text, const char* set) {
    if (set == nullptr) return 0;
    return TrimLeftWhere(text, [set](unsigned char c) { return InSet(set, c); });
}
