// One XML document: the owned root element and the header values. Reading
// (ParseText, LoadFile) and writing (SaveFile, SaveToBuffer) are its members.
#pragma once

#include <cstdint>

#include "foundation/xml/xml_element.h"
#include "foundation/xml/xml_result.h"

class XML_DOCUMENT {
public:
    XML_DOCUMENT();
    ~XML_DOCUMENT();
    XML_DOCUMENT(const XML_DOCUMENT&) = delete;
    XML_DOCUMENT& operator=(const XML_DOCUMENT&) = delete;

    // Empties the root; the root object stays, with its text mode and user value.
    void ClearDocument();
    // Null only when the root could not be created.
    XML_ELEMENT* RootElement() const { return root_; }
    // Deletes the current root and takes the element (detached first) as root.
    void ReplaceRoot(XML_ELEMENT* element);

    // Line and column are 0 on success and give where the parse stopped on
    // failure. A null text counts as "". Each parse starts in the ISO form.
    XML_RESULT ParseText(const char* text, int32_t* line, int32_t* column);
    XML_RESULT LoadFile(const char* path, int32_t* line, int32_t* column);

    // SaveFile replaces an existing file only after a complete, checked write.
    XML_RESULT SaveFile(const char* path) const;
    // The buffer always ends up terminated, also on XML_BUFFER_FULL.
    XML_RESULT SaveToBuffer(char* buffer, int32_t capacity) const;

    const char* Version() const { return version_; }
    int32_t Encoding() const { return encoding_; }
    char Indent() const { return indent_; }

private:
    friend struct XmlParser;

    XML_ELEMENT* root_ = nullptr;
    char version_[20] = {};
    int32_t encoding_ = XML_ENCODING_ISO;
    char indent_ = ' ';
};
