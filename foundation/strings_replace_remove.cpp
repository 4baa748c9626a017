/*
 * Edits texts inside their own buffers. ReplaceAll can lengthen a text, so it checks the capacity
 * before each step and shifts the tail. The other functions keep or reduce the length and need no
 * capacity; both removers share one compacting loop and differ only in the test they pass.
 */
#include <cstring>

#include "foundation/strings.h"

// Answers the number of replacements, or 0 as soon as one does not fit; those made before it stay
// in the text. Neither search nor replacement may point into text, since both are still read after
// its bytes have moved.
int ReplaceAll(char* text, int capacity, const char* search, const char* replacement, int flags) {
    if (text == nullptr || capacity < 1 || search == nullptr || search[0] == '\0') return 0;
    if (replacement == nullptr) replacement = "";
    const size_t searchLength = strlen(search);
    const size_t replacementLength = strlen(replacement);
    size_t length = strlen(text);
    int count = 0;
    char* scan = text;
    while ((scan = strstr(scan, search)) != nullptr) {
        // A replacement is made only while the new length stays one below
        // what would fit; catalogue texts depend on exactly this margin.
        size_t newLength = length - searchLength + replacementLength;
        if (newLength + 1 >= static_cast<size_t>(capacity)) return 0;
        char* rest = scan + searchLength;
        size_t restLength = length - static_cast<size_t>(rest - text);
        // The tail moves first, terminator included, because a longer replacement would overwrite
        // its beginning.
        memmove(scan + replacementLength, rest, restLength + 1);
        memcpy(scan, replacement, replacementLength);
        length = newLength;
        ++count;
        // Inserted text is never searched again, so a replacement that holds
        // the search text cannot loop.
        scan += replacementLength;
        // Bit 0 limits the call to the first match.
        if (flags & 1) break;
    }
    return count;
}

int ReplaceChar(char* text, char character, char replacement) {
    if (text == nullptr || character == '\0') return 0;
    int count = 0;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p != character) continue;
        *p = replacement;
        ++count;
    }
    return count;
}

namespace {

template <typename Drop>
void RemoveWhere(char* text, Drop drop) {
    if (text == nullptr) return;
    char* write = text;
    for (const char* read = text; *read != '\0'; ++read) {
        // The write position cannot overtake the read position, so no unread byte is lost. The
        // unsigned cast keeps bytes from 128 up out of the control range.
        if (!drop(static_cast<unsigned char>(*read))) *write++ = *read;
    }
    *write = '\0';
}

}  // namespace

void RemoveControlChars(char* text) {
    RemoveWhere(text, [](unsigned char c) { return c < 32; });
}

void RemoveChar(char* text, char character) {
    if (character == '\0') return;
    const unsigned char target = static_cast<unsigned char>(character);
    RemoveWhere(text, [target](unsigned char c) { return c == target; });
}
