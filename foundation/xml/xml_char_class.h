// The byte classes of the reader's language, shared with the writer's
// escaping: names are ASCII letters, digits, '-' and '_' beginning with a
// letter or '_'; values hold every printable byte except " ' < > ` | ~.
#pragma once

#include <cstdint>

enum : uint8_t {
    XML_CLASS_ATTRIBUTE_NAME = 0x01,
    XML_CLASS_ATTRIBUTE_START = 0x02,
    XML_CLASS_TAG_NAME = 0x04,
    XML_CLASS_TAG_START = 0x08,
    XML_CLASS_VALUE = 0x10,
    XML_CLASS_PLAIN_OUTPUT = 0x20,
};

extern const uint8_t XML_CHAR_CLASS[256];

inline bool XmlHasClass(unsigned char byte, uint8_t classes) {
    return (XML_CHAR_CLASS[byte] & classes) != 0;
}
