#include <cstdlib>
#include <cstring>

#include "foundation/xml/xml_node_text.h"

void ReleaseNodeText(char** text, const char* inlineBuffer) {
    if (*text != inlineBuffer) free(*text);
    *text = nullptr;
}

char* ReserveNodeText(char** text, char* inlineBuffer, size_t capacity, size_t length) {
    if (length < capacity) {
        ReleaseNodeText(text, inlineBuffer);
        *text = inlineBuffer;
        return inlineBuffer;
    }
    char* block = static_cast<char*>(malloc(length + 1));
    if (block == nullptr) return nullptr;
    ReleaseNodeText(text, inlineBuffer);
    *text = block;
    return block;
}

XML_RESULT AssignNodeText(char** text, char* inlineBuffer, size_t capacity, const char* source,
                          size_t length) {
    if (length < capacity) {
        // Copied before the old text goes: the source may be part of it.
        memmove(inlineBuffer, source, length);
        inlineBuffer[length] = '\0';
        if (*text != inlineBuffer) free(*text);
        *text = inlineBuffer;
        return XML_OK;
    }
    char* block = static_cast<char*>(malloc(length + 1));
    if (block == nullptr) return XML_NO_MEMORY;
    memcpy(block, source, length);
    block[length] = '\0';
    ReleaseNodeText(text, inlineBuffer);
    *text = block;
    return XML_OK;
}

XML_RESULT AssignNodeTextZ(char** text, char* inlineBuffer, size_t capacity, const char* source) {
    if (source == nullptr) {
        ReleaseNodeText(text, inlineBuffer);
        return XML_OK;
    }
    return AssignNodeText(text, inlineBuffer, capacity, source, strlen(source));
}
