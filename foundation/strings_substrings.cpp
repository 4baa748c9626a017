/*
 * Takes parts of a text and finds positions in it, with null read as "". Start and count are
 * brought into range before pointer arithmetic, and CopySpanBounded then writes the part within
 * the capacity. LeftPart is MidPart from position 0.
 */
#include "foundation/strings.h"

#include <cstring>

#include "foundation/text_span.h"

void MidPart(const char* text, int start, int count, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    if (text == nullptr) text = "";
    // Must come before the casts to size_t below, where a negative count would turn into a huge
    // one.
    if (count < 0) count = 0;
    size_t length = strlen(text);
    if (start < 0 || static_cast<size_t>(start) > length) {
        out[0] = '\0';
        return;
    }
    size_t available = length - static_cast<size_t>(start);
    // For "abcdef" from 4 with count 10, two characters are available and "ef" is taken.
    int take = available < static_cast<size_t>(count) ? static_cast<int>(available) : count;
    CopySpanBounded(out, text + start, take, capacity);
}

void LeftPart(const char* text, int count, char* out, int capacity) {
    MidPart(text, 0, count, out, capacity);
}

void RightPart(const char* text, int count, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    if (text == nullptr) text = "";
    if (count < 0) count = 0;
    size_t length = strlen(text);
    size_t take = length < static_cast<size_t>(count) ? length : static_cast<size_t>(count);
    CopySpanBounded(out, text + (length - take), static_cast<int>(take), capacity);
}

int FindFrom(const char* text, int start, const char* search) {
    if (text == nullptr) text = "";
    if (search == nullptr) search = "";
    // A start equal to the length is allowed; an empty search text is then found right there.
    if (start < 0 || static_cast<size_t>(start) > strlen(text)) return -1;
    const char* found = strstr(text + start, search);
    return found != nullptr ? static_cast<int>(found - text) : -1;
}
