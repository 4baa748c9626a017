#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/strings.h"
#include "foundation/xml/xml_attribute.h"

XML_RESULT DuplicateInto(char** target, const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        size_t length = strlen(text);
        copy = static_cast<char*>(malloc(length + 1));
        if (copy == nullptr) return XML_NO_MEMORY;
        memcpy(copy, text, length + 1);
    }
    free(*target);
    *target = copy;
    return XML_OK;
}

XML_ATTRIBUTE::~XML_ATTRIBUTE() {
    free(name_);
    free(value_);
}

void XML_ATTRIBUTE::CopyAttributeName(char* out, int capacity) const {
    CopyBounded(out, name_, capacity);
}

int XML_ATTRIBUTE::CompareAttributeName(const char* text) const {
    return CompareExact(name_ != nullptr ? name_ : "", text != nullptr ? text : "");
}

XML_RESULT XML_ATTRIBUTE::SetAttributeName(const char* text) { return DuplicateInto(&name_, text); }

void XML_ATTRIBUTE::CopyAttributeValue(char* out, int capacity) const {
    CopyBounded(out, value_, capacity);
}

int32_t XML_ATTRIBUTE::AttributeValueInt() const { return ToLong(value_); }

XML_RESULT XML_ATTRIBUTE::SetAttributeValue(const char* text) {
    return DuplicateInto(&value_, text != nullptr ? text : "");
}

XML_RESULT XML_ATTRIBUTE::SetAttributeValueInt(int32_t value) {
    char digits[16];
    IntToString(value, digits, sizeof digits);
    return SetAttributeValue(digits);
}

XML_RESULT XML_ATTRIBUTE::CloneAttribute(XML_ATTRIBUTE** copy) const {
    *copy = nullptr;
    XML_ATTRIBUTE* made = new (std::nothrow) XML_ATTRIBUTE;
    if (made == nullptr) return XML_NO_MEMORY;
    if (DuplicateInto(&made->name_, name_) != XML_OK ||
        DuplicateInto(&made->value_, value_) != XML_OK) {
        delete made;
        return XML_NO_MEMORY;
    }
    *copy = made;
    return XML_OK;
}
