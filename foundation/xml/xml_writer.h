// Writer helpers beyond XML_DOCUMENT::SaveFile and SaveToBuffer: one element
// or attribute at a time, the bounded output buffer and the encoding names.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_result.h"

// The bounded output of SaveToBuffer. Owns nothing.
struct XML_TEXT_BUFFER {
    char* begin;
    char* write;
    int32_t remaining;  // bytes still free, the terminator's byte included
};

// Each answers 0, or -1 when the buffer is full (nothing is then written).
// An append always leaves one byte spare beyond its terminator.
int InitTextBuffer(XML_TEXT_BUFFER* buffer, char* memory, int32_t capacity);
int AppendText(XML_TEXT_BUFFER* buffer, const char* text);
int AppendTextLength(XML_TEXT_BUFFER* buffer, const char* text, int32_t length);
int AppendChar(XML_TEXT_BUFFER* buffer, char character);
int AppendRepeated(XML_TEXT_BUFFER* buffer, char character, int32_t count);
int AppendFormat(XML_TEXT_BUFFER* buffer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// "UTF8" for the UTF8 form, "ISO-8859-15" for every other code.
void EncodingName(int32_t encoding, char* out, int capacity);

// One element with its subtree at the given indentation depth.
XML_RESULT WriteElement(const XML_ELEMENT* element, const XML_DOCUMENT* document, FILE* file,
                        int32_t depth);
XML_RESULT WriteElementToBuffer(const XML_ELEMENT* element, const XML_DOCUMENT* document,
                                XML_TEXT_BUFFER* buffer, int32_t depth);
XML_RESULT WriteAttribute(const XML_ATTRIBUTE* attribute, const XML_DOCUMENT* document, FILE* file);
XML_RESULT WriteAttributeToBuffer(const XML_ATTRIBUTE* attribute, const XML_DOCUMENT* document,
                                  XML_TEXT_BUFFER* buffer);
