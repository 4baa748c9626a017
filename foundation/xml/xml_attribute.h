// One attribute of an element: a name and a value, both owned texts.
// Attributes sit in their element's doubly linked list in the order added.
#pragma once

#include <cstdint>

#include "foundation/xml/xml_node_pool.h"
#include "foundation/xml/xml_node_text.h"
#include "foundation/xml/xml_result.h"

// Replaces *target by a heap copy of text (null for a null text) and frees the
// old one. Answers 0, or XML_NO_MEMORY leaving *target unchanged.
XML_RESULT DuplicateInto(char** target, const char* text);

class XML_ATTRIBUTE {
public:
    XML_ATTRIBUTE() = default;
    ~XML_ATTRIBUTE() = default;
    XML_ATTRIBUTE(const XML_ATTRIBUTE&) = delete;
    XML_ATTRIBUTE& operator=(const XML_ATTRIBUTE&) = delete;
    XML_NODE_ALLOCATION_FUNCTIONS

    XML_ATTRIBUTE* NextAttribute() const { return next_; }
    XML_ATTRIBUTE* PreviousAttribute() const { return previous_; }

    const char* AttributeName() const { return name_.Get(); }
    void CopyAttributeName(char* out, int capacity) const;
    int CompareAttributeName(const char* text) const;  // null counts as ""
    XML_RESULT SetAttributeName(const char* text);     // null leaves the name null

    const char* AttributeValue() const { return value_.Get(); }
    void CopyAttributeValue(char* out, int capacity) const;
    int32_t AttributeValueInt() const;                  // decimal, null value 0
    XML_RESULT SetAttributeValue(const char* text);     // null stores ""
    XML_RESULT SetAttributeValueInt(int32_t value);

    // A new, unlinked attribute with copies of name and value.
    XML_RESULT CloneAttribute(XML_ATTRIBUTE** copy) const;

private:
    friend class XML_ELEMENT;
    friend struct XmlParser;

    XML_ATTRIBUTE* previous_ = nullptr;
    XML_ATTRIBUTE* next_ = nullptr;
    // Sized for the names and short values (numbers, modes, object names)
    // of most attributes.
    XML_NODE_TEXT<16> name_;
    XML_NODE_TEXT<16> value_;
};
