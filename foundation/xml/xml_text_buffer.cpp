/*
 * Appends to memory of the caller and keeps it a terminated string after each step. The write
 * pointer stands on the terminator, which the next append overwrites, and remaining shrinks by the
 * bytes added. InitTextBuffer has to run first.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/xml/xml_writer.h"

int InitTextBuffer(XML_TEXT_BUFFER* buffer, char* memory, int32_t capacity) {
    buffer->begin = memory;
    buffer->write = memory;
    // Null memory or a capacity below 1 counts as no room, so later appends of any text answer -1
    // without touching the memory.
    buffer->remaining = memory != nullptr && capacity > 0 ? capacity : 0;
    if (buffer->remaining > 0) memory[0] = '\0';
    return 0;
}

int AppendTextLength(XML_TEXT_BUFFER* buffer, const char* text, int32_t length) {
    if (text == nullptr || length <= 0) return 0;
    // Three bytes need a remaining of 5: the text, its terminator and the spare byte.
    if (length + 2 > buffer->remaining) return -1;
    memcpy(buffer->write, text, static_cast<size_t>(length));
    buffer->write += length;
    *buffer->write = '\0';
    buffer->remaining -= length;
    return 0;
}

int AppendText(XML_TEXT_BUFFER* buffer, const char* text) {
    if (text == nullptr) return 0;
    return AppendTextLength(buffer, text, static_cast<int32_t>(strlen(text)));
}

// Unlike the other appends a single char may take the last byte before the
// terminator's.
int AppendChar(XML_TEXT_BUFFER* buffer, char character) {
    if (character == '\0') return 0;
    if (buffer->remaining < 2) return -1;
    *buffer->write++ = character;
    *buffer->write = '\0';
    --buffer->remaining;
    return 0;
}

int AppendRepeated(XML_TEXT_BUFFER* buffer, char character, int32_t count) {
    if (character == '\0' || count <= 0) return 0;
    if (count + 2 > buffer->remaining) return -1;
    memset(buffer->write, character, static_cast<size_t>(count));
    buffer->write += count;
    *buffer->write = '\0';
    buffer->remaining -= count;
    return 0;
}

int AppendFormat(XML_TEXT_BUFFER* buffer, const char* format, ...) {
    char work[1000];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(work, sizeof work, format, args);
    va_end(args);
    if (n < 0) return 0;
    // At most 999 characters arrive here, as vsnprintf cuts the result to fit work.
    return AppendText(buffer, work);
}
