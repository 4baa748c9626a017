/*
 * Copies a text with its NUL into malloc memory that the caller owns, so an empty text still takes
 * one byte.
 */
#include "netlib/duplicate_text.h"

#include <cstdlib>
#include <cstring>

int32_t DuplicateText(const char* text, char** copy) {
    if (copy == nullptr) return 0;
    *copy = nullptr;
    if (text == nullptr) return 0;
    const size_t length = strlen(text);
    char* heap = static_cast<char*>(malloc(length + 1));
    if (heap == nullptr) return 14;
    memcpy(heap, text, length + 1);
    *copy = heap;
    return 0;
}
