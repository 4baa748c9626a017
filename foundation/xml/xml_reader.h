// Reader helpers beyond XML_DOCUMENT::ParseText and LoadFile: the header's
// encoding names, the decoding of raw values and two small tokenizers.
#pragma once

#include <cstdint>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_result.h"

// "UTF8" and "UTF-8" (any case) give the UTF8 form; every other name the ISO form.
int32_t EncodingFromName(const char* name);

// Decodes length raw bytes by the document's encoding into a new heap text
// (released with free). A length below 1 gives "".
XML_RESULT DecodeText(const XML_DOCUMENT* document, const char* raw, int length, char** text);

// Copies the tag name at the cursor (cut to the capacity) and moves the
// cursor past the whole name.
void ReadTagNameToken(const char** cursor, char* out, int capacity);
// Reads name = "value" at the cursor without decoding; 0, or -1 when "=" or
// a quote is missing.
int ReadNameValuePair(const char** cursor, char* name, int nameCapacity, char* value,
                      int valueCapacity);
