/*
 * Gives an attribute its copying, comparing, number conversion and cloning on top of two owned
 * texts. Operations that store text pass on the XML_RESULT, so running out of memory reaches the
 * caller.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/strings.h"
#include "foundation/xml/xml_attribute.h"

// The node pool aligns nodes to a word only.
static_assert(alignof(XML_ATTRIBUTE) <= sizeof(void*), "node alignment");

XML_RESULT DuplicateInto(char** target, const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        size_t length = strlen(text);
        copy = static_cast<char*>(malloc(length + 1));
        if (copy == nullptr) return XML_NO_MEMORY;
        memcpy(copy, text, length + 1);
    }
    // Freed only after the copy is complete, so a failed allocation keeps the old text, and text
    // may be *target itself.
    free(*target);
    *target = copy;
    return XML_OK;
}

void XML_ATTRIBUTE::CopyAttributeName(char* out, int capacity) const {
    CopyBounded(out, name_.Get(), capacity);
}

int XML_ATTRIBUTE::CompareAttributeName(const char* text) const {
    const char* name = name_.Get();
    return CompareExact(name != nullptr ? name : "", text != nullptr ? text : "");
}

XML_RESULT XML_ATTRIBUTE::SetAttributeName(const char* text) { return name_.Assign(text); }

void XML_ATTRIBUTE::CopyAttributeValue(char* out, int capacity) const {
    CopyBounded(out, value_.Get(), capacity);
}

int32_t XML_ATTRIBUTE::AttributeValueInt() const { return ToLong(value_.Get()); }

XML_RESULT XML_ATTRIBUTE::SetAttributeValue(const char* text) {
    return value_.Assign(text != nullptr ? text : "");
}

XML_RESULT XML_ATTRIBUTE::SetAttributeValueInt(int32_t value) {
    // The longest value, "-2147483648", takes 11 characters and a terminator.
    char digits[16];
    IntToString(value, digits, sizeof digits);
    return SetAttributeValue(digits);
}

XML_RESULT XML_ATTRIBUTE::CloneAttribute(XML_ATTRIBUTE** copy) const {
    *copy = nullptr;
    XML_ATTRIBUTE* made = new (std::nothrow) XML_ATTRIBUTE;
    if (made == nullptr) return XML_NO_MEMORY;
    // The value goes through Assign rather than SetAttributeValue, which would turn a null value
    // into "".
    if (made->name_.Assign(name_.Get()) != XML_OK ||
        made->value_.Assign(value_.Get()) != XML_OK) {
        // A half-filled clone is never handed out: *copy stays null on failure.
        delete made;
        return XML_NO_MEMORY;
    }
    *copy = made;
    return XML_OK;
}
