// Result codes shared by the XML model, reader and writer. Every operation
// that can fail answers 0 or one of these.
#pragma once

#include <cstdint>

typedef int32_t XML_RESULT;

enum : int32_t {
    XML_OK = 0,
    XML_NO_MEMORY = -2,
    XML_BUFFER_FULL = -3,
    XML_OPEN_FAILED = -10,       // any open errno not listed below
    XML_FILE_EXISTS = -11,       // EEXIST
    XML_FILE_NOT_FOUND = -12,    // ENOENT
    XML_ACCESS_DENIED = -13,     // EACCES, also sharing violations
    XML_TOO_MANY_FILES = -14,    // EMFILE
    XML_READ_FAILED = -15,
    XML_WRITE_FAILED = -16,
    XML_BAD_HEADER = -20,
    XML_TRAILING_TEXT = -21,
    XML_LT_EXPECTED = -22,
    XML_GT_EXPECTED = -23,
    XML_CLOSING_TAG_EXPECTED = -24,
    XML_TAG_MISMATCH = -25,
    XML_BAD_TAG_NAME = -26,
    XML_BAD_ATTRIBUTE_NAME = -27,
    XML_EQUALS_EXPECTED = -28,
    XML_QUOTE_EXPECTED = -29,
};

// Document encodings: the bytes as they are, or converted from and to UTF-8.
enum : int32_t {
    XML_ENCODING_ISO = 1,
    XML_ENCODING_UTF8 = 2,
};

// Element text modes: escaped text, or text cut into lines of 80 bytes.
enum : int32_t {
    XML_TEXT_PLAIN = 1,
    XML_TEXT_BLOCK = 3,
};

// Nesting deeper than this is refused (reader, writer, clone) with
// XML_NO_MEMORY, so hostile input cannot exhaust the stack.
constexpr int32_t kXmlMaxDepth = 512;

// The errno of a failed open as its result code.
XML_RESULT XmlResultFromErrno(int error);
