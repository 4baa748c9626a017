// One element of an XML tree. An element owns its name, its text, its
// attributes and its children; deleting it deletes the whole subtree.
// Names compare exactly (case-sensitive), a null name counting as "".
#pragma once

#include <cstdint>

#include "foundation/xml/xml_attribute.h"
#include "foundation/xml/xml_node_pool.h"
#include "foundation/xml/xml_node_text.h"
#include "foundation/xml/xml_result.h"

class XML_ELEMENT {
public:
    XML_ELEMENT() = default;
    ~XML_ELEMENT();
    XML_ELEMENT(const XML_ELEMENT&) = delete;
    XML_ELEMENT& operator=(const XML_ELEMENT&) = delete;
    XML_NODE_ALLOCATION_FUNCTIONS

    // Navigation; each answers null when there is no such element.
    XML_ELEMENT* Parent() const { return parent_; }
    XML_ELEMENT* FirstChild() const { return firstChild_; }
    XML_ELEMENT* LastChild() const { return lastChild_; }
    XML_ELEMENT* NextSibling() const { return next_; }
    XML_ELEMENT* PreviousSibling() const { return previous_; }
    XML_ELEMENT* NextSiblingSameName() const;
    XML_ELEMENT* FindChild(const char* name) const;
    // Only the first 999 characters of the attribute take part.
    XML_ELEMENT* FindChildByAttribute(const char* attributeName, const char* value) const;
    XML_ELEMENT* FindChildByAttributeInt(const char* attributeName, int32_t value) const;
    // Runs on through the rest of the whole document, not just this subtree.
    XML_ELEMENT* NextInDocumentOrder() const;
    XML_ELEMENT* NextInDocumentOrderNamed(const char* name) const;

    int32_t ChildCount() const { return childCount_; }
    int32_t AttributeCount() const { return attributeCount_; }

    // Name, text and values
    const char* ElementName() const { return name_.Get(); }
    void CopyElementName(char* out, int capacity) const;
    int CompareElementName(const char* text) const;
    XML_RESULT SetName(const char* text);  // null leaves the name null

    const char* ElementText() const { return text_.Get(); }
    void CopyElementText(char* out, int capacity) const;
    int32_t ElementTextInt() const;
    XML_RESULT SetText(const char* text);  // null stores ""; text mode := plain
    XML_RESULT SetTextInt(int32_t value);
    int32_t TextMode() const { return textMode_; }
    void SetTextMode(int32_t mode) { textMode_ = mode; }

    // out := "" first; answers 1 when a child of that name exists.
    int ChildText(const char* name, char* out, int capacity) const;
    int32_t ChildInt(const char* name, int32_t defaultValue) const;

    int32_t UserValue() const { return userValue_; }
    void SetUserValue(int32_t value) { userValue_ = value; }
    int32_t Reserved() const { return reserved_; }

    // Attributes; lookups act on the first attribute of a name.
    XML_ATTRIBUTE* FirstAttribute() const { return firstAttribute_; }
    XML_ATTRIBUTE* LastAttribute() const { return lastAttribute_; }
    XML_ATTRIBUTE* FindAttribute(const char* name) const;
    // An attribute with an empty value gives "", not the default.
    void AttributeText(const char* name, const char* defaultValue, char* out, int capacity) const;
    int32_t AttributeInt(const char* name, int32_t defaultValue) const;
    int32_t AttributeBool(const char* name, int32_t defaultValue) const;
    XML_RESULT SetAttribute(const char* name, const char* value);
    XML_RESULT SetAttributeInt(const char* name, int32_t value);
    XML_RESULT AddAttribute(XML_ATTRIBUTE** attribute);  // null name and value
    XML_RESULT AddAttributeWithValue(const char* name, const char* value);
    XML_RESULT AddAttributeWithInt(const char* name, int32_t value);
    // Takes ownership of an unlinked attribute and appends it.
    void AppendAttributeNode(XML_ATTRIBUTE* attribute);

    // Building and changing the tree. The out argument may be null.
    XML_RESULT AddChild(const char* name, XML_ELEMENT** child);
    XML_RESULT AddChildWithText(const char* name, const char* text, XML_ELEMENT** child);
    XML_RESULT AddChildWithInt(const char* name, int32_t value, XML_ELEMENT** child);
    // Both detach the element from wherever it is linked before placing it.
    void AppendChildElement(XML_ELEMENT* element);
    void InsertBefore(XML_ELEMENT* element);
    // The element and its subtree then belong to the caller.
    void Detach();
    // Frees name, text, attributes and children; text mode and user value stay.
    void ClearElement();
    // A new element without parent. On XML_NO_MEMORY the partial copy is still
    // handed back and belongs to the caller.
    XML_RESULT Clone(XML_ELEMENT** copy, int deep, int copyUserValue) const;

private:
    friend struct XmlParser;

    XML_RESULT CloneAt(XML_ELEMENT** copy, int deep, int copyUserValue, int32_t depth) const;
    // Both append a node that is linked nowhere; inline, since the reader
    // links every node it makes.
    void LinkAttribute(XML_ATTRIBUTE* attribute) {
        attribute->previous_ = lastAttribute_;
        attribute->next_ = nullptr;
        if (lastAttribute_ != nullptr) {
            lastAttribute_->next_ = attribute;
        } else {
            firstAttribute_ = attribute;
        }
        lastAttribute_ = attribute;
        ++attributeCount_;
    }
    void LinkChild(XML_ELEMENT* element) {
        element->previous_ = lastChild_;
        element->next_ = nullptr;
        element->parent_ = this;
        if (lastChild_ != nullptr) {
            lastChild_->next_ = element;
        } else {
            firstChild_ = element;
        }
        lastChild_ = element;
        ++childCount_;
    }

    XML_ELEMENT* parent_ = nullptr;
    XML_ELEMENT* previous_ = nullptr;
    XML_ELEMENT* next_ = nullptr;
    XML_ELEMENT* firstChild_ = nullptr;
    XML_ELEMENT* lastChild_ = nullptr;
    XML_ATTRIBUTE* firstAttribute_ = nullptr;
    XML_ATTRIBUTE* lastAttribute_ = nullptr;
    // Sized for tag names and the short texts (numbers, flags, modes) of most
    // elements; the text room stays small because most elements have none,
    // and every byte here is paid by each node of a big file (12 also fills
    // what would otherwise be padding before the numbers).
    XML_NODE_TEXT<16> name_;
    XML_NODE_TEXT<12> text_;
    int32_t textMode_ = XML_TEXT_PLAIN;
    int32_t reserved_ = 0;
    int32_t childCount_ = 0;
    int32_t attributeCount_ = 0;
    int32_t userValue_ = 0;
};
