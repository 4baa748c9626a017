// Conversions between the Windows-1252 texts held in memory and the forms
// written to and read from XML: character references "&#xHH;" and UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>

// The Unicode code point of each Windows-1252 byte. The five bytes that
// Windows-1252 leaves undefined map to the C1 controls of the same value, so
// that they survive a trip through UTF-8.
extern const uint32_t XML_CP1252_TO_UNICODE[256];

// The Windows-1252 byte of a code point; 0x20 for one that has none.
unsigned char UnicodeToCp1252(uint32_t codePoint);

// Reads a well-formed reference "&#xH..;" or "&#D..;" of a value 1 to 255 at
// text (at most length bytes). Answers its length and sets *byte, or 0 when
// the bytes are no such reference (they are then taken as written).
int ReadCharReference(const char* text, int length, unsigned char* byte);

// Decoders: length -1 takes the whole NUL-terminated text. They fill out while
// more than one byte of room is left, terminate it and answer the number of
// bytes written. Utf8ToCp1252 decodes references only with flag bit 1 (2).
enum : int { XML_DECODE_REFERENCES = 2 };
int DecodeHexEntities(const char* raw, int length, char* out, int capacity, int flags);
int Utf8ToCp1252(const char* raw, int length, char* out, int capacity, int flags);

// Encoders: every byte the reader would refuse or misread becomes "&#xHH;".
// They stop before a unit that would not fit with the terminator, terminate
// and answer the number of bytes written. Option bit 0 (1) turns on the
// references in the UTF-8 form (without it those bytes are written as is).
enum : int { XML_ENCODE_REFERENCES = 1 };
int EncodeHexEntities(const char* text, int length, char* out, int capacity);
int Cp1252ToUtf8(const char* text, char* out, int capacity, int options);
// The file form of Cp1252ToUtf8 (lower-case reference digits). Answers 0, or
// -1 when a write failed.
int WriteCp1252AsUtf8(const char* text, FILE* file, int options);

// The shared escaper behind the encoders. utf8 selects the form, upperHex the
// digit case, leadingBlanks escapes the text's leading blanks as well (which
// the reader would otherwise skip before an element's text).
struct XML_ESCAPE_FORM {
    bool utf8;
    bool references;
    bool upperHex;
    bool leadingBlanks;
};
// Worst case output per input byte, for sizing a buffer that always suffices.
constexpr int kXmlEscapeMaxPerByte = 6;
int EscapeXmlText(const char* text, int length, char* out, int capacity, XML_ESCAPE_FORM form);
