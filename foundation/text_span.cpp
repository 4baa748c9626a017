/*
 * Finds the fields of a delimited text in place, copies a located piece into a buffer and compares
 * pieces by ASCII letters without case.
 */
#include "foundation/text_span.h"

#include <cstring>

int NextFieldSpan(const char** cursor, char delimiter, TEXT_SPAN* field) {
    // An empty field inside the text still answers 1, but a delimiter at the end opens no further
    // field: "a,,b," gives "a", "", "b", then 0.
    if (cursor == nullptr || *cursor == nullptr || **cursor == '\0' || delimiter == '\0') return 0;
    const char* start = *cursor;
    const char* end = start;
    while (*end != '\0' && *end != delimiter) ++end;
    field->start = start;
    field->length = static_cast<int>(end - start);
    *cursor = *end == delimiter ? end + 1 : end;
    return 1;
}

void CopySpanBounded(char* out, const char* source, int length, int capacity) {
    if (out == nullptr || capacity < 1) return;
    if (source == nullptr || length < 0) length = 0;
    // Keeps a byte for the terminator: capacity 4 cuts length 5 to 3.
    if (length > capacity - 1) length = capacity - 1;
    if (length > 0) memmove(out, source, static_cast<size_t>(length));
    out[length] = '\0';
}

int EqualNoCaseSpan(const char* a, const char* b, int length) {
    for (int i = 0; i < length; ++i) {
        char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return 0;
    }
    return 1;
}
