/*
 * Converts XML text between Windows-1252 and UTF-8 and reads or writes numeric character
 * references. The decoding functions share Decode, which turns each character or reference into
 * one Windows-1252 byte. The encoding functions share EscapeXmlText, which turns each byte into a
 * whole unit: a plain byte, a reference or a UTF-8 sequence. Both directions rest on
 * XML_CP1252_TO_UNICODE, and output to memory is bounded by capacity and terminated.
 */
#include <cstring>

#include "foundation/xml/xml_char_class.h"
#include "foundation/xml/xml_codec.h"

namespace {

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A negative length means a terminated text. A null text counts as empty, so the loops of the
// callers never touch the pointer.
int ResolveLength(const char* text, int length) {
    if (text == nullptr) return 0;
    return length < 0 ? static_cast<int>(strlen(text)) : length;
}

// Only ASCII is looked up in the class table; code points from 0x80 up go out as UTF-8 sequences
// instead.
bool NeedsReference(uint32_t codePoint) {
    return codePoint < 0x80 && !XmlHasClass(static_cast<unsigned char>(codePoint),
                                            XML_CLASS_PLAIN_OUTPUT);
}

// Always two digits and six characters without a terminator: byte 0x0A gives "&#x0A;".
int WriteReference(unsigned char byte, bool upper, char* unit) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    unit[0] = '&';
    unit[1] = '#';
    unit[2] = 'x';
    unit[3] = digits[byte >> 4];
    unit[4] = digits[byte & 15];
    unit[5] = ';';
    return 6;
}

// Three bytes are enough because the table's values stay below 0x10000. The euro sign 0x20AC
// becomes E2 82 AC.
int WriteUtf8(uint32_t codePoint, char* unit) {
    if (codePoint < 0x80) {
        unit[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        unit[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        unit[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    unit[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    unit[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    unit[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
}

// Decodes one UTF-8 sequence at raw[i] (a byte of 0x80 or more). A sequence
// cut short by the segment's end yields a blank and takes the rest.
unsigned char DecodeSequence(const unsigned char* raw, int length, int* i) {
    unsigned char lead = raw[*i];
    int size = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    if (*i + size > length) {
        *i = length;
        return 0x20;
    }
    const unsigned char* s = raw + *i;
    *i += size;
    // The lead byte gives the high bits and each following byte six more: C3 A9 gives (3 << 6) |
    // 0x29 = 0xE9.
    if (size == 2) return UnicodeToCp1252(((lead & 0x1Fu) << 6) | (s[1] & 0x3Fu));
    if (size == 3) {
        return UnicodeToCp1252(((lead & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu));
    }
    return 0x20;  // beyond the Basic Multilingual Plane: nothing in Windows-1252
}

// Each pass writes one byte and takes at least one, so the result is never longer than the input,
// and a capacity of length + 1 holds all of it. A smaller one cuts the text without notice in the
// return value.
int Decode(const char* rawText, int length, char* out, int capacity, bool utf8, bool references) {
    if (out == nullptr || capacity < 1) return 0;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(rawText);
    length = ResolveLength(rawText, length);
    int written = 0;
    int i = 0;
    while (i < length && written < capacity - 1) {
        unsigned char c = raw[i];
        unsigned char byte;
        int n;
        // Tested first, since '&' is ASCII and would otherwise be copied as it stands. That is
        // still what happens to an '&' that opens no valid reference. The referenced value is
        // stored as a Windows-1252 byte directly, without a conversion from Unicode, even when
        // utf8 is set.
        if (c == '&' && references &&
            (n = ReadCharReference(rawText + i, length - i, &byte)) > 0) {
            out[written++] = static_cast<char>(byte);
            i += n;
        } else if (c < 0x80 || !utf8) {
            out[written++] = static_cast<char>(c);
            ++i;
        } else {
            out[written++] = static_cast<char>(DecodeSequence(raw, length, &i));
        }
    }
    out[written] = '\0';
    return written;
}

}  // namespace

// Indexed by the Windows-1252 byte. Only the rows 80 to 98 depart from the index, and within them
// 81, 8D, 8F, 90 and 9D map to themselves, so every byte survives the way to Unicode and back.
const uint32_t XML_CP1252_TO_UNICODE[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,  // 00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,  // 10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,  // 78
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Code points up to 0xFF pass unchanged. Above that only the 32 entries from 0x80 can match,
// because all others equal their index: 0x20AC is found at once and gives 0x80. Anything else
// becomes a blank.
unsigned char UnicodeToCp1252(uint32_t codePoint) {
    if (codePoint <= 0xFF) return static_cast<unsigned char>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (XML_CP1252_TO_UNICODE[0x80 + i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    }
    return 0x20;
}

// Answers the number of characters taken, with the ';', or 0 when no valid reference stands here;
// *byte is written only on success. "&#x41;" gives 0x41 and 6, "&#65;" the same byte and 5. The
// shortest form, such as "&#9;", has four characters.
int ReadCharReference(const char* text, int length, unsigned char* byte) {
    if (length < 4 || text[0] != '&' || text[1] != '#') return 0;
    // Only a small x marks hexadecimal. In "&#X41;" the X is read as a decimal digit, fails, and
    // the reference is refused.
    bool hex = text[2] == 'x';
    int i = hex ? 3 : 2;
    int start = i;
    int value = 0;
    for (; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 255) value = 256;  // saturate: too large either way
    }
    // Refuses a reference without digits, one that runs into the end of the text, and one closed
    // by anything but ';'.
    if (i == start || i >= length || text[i] != ';') return 0;
    // Zero is refused as well, since it would end the decoded text early.
    if (value < 1 || value > 255) return 0;
    *byte = static_cast<unsigned char>(value);
    return i + 1;
}

int DecodeHexEntities(const char* raw, int length, char* out, int capacity, int flags) {
    return Decode(raw, length, out, capacity, false, true);
}

int Utf8ToCp1252(const char* raw, int length, char* out, int capacity, int flags) {
    return Decode(raw, length, out, capacity, true, (flags & XML_DECODE_REFERENCES) != 0);
}

// Writes one unit for each input byte and answers the length written. In the form without utf8,
// every byte outside the plain class becomes a reference with capital digits, and references and
// upperHex are not consulted.
int EscapeXmlText(const char* text, int length, char* out, int capacity, XML_ESCAPE_FORM form) {
    if (out == nullptr || capacity < 1) return 0;
    length = ResolveLength(text, length);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    bool leading = form.leadingBlanks;
    int written = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        // Once a byte outside 1 to 32 has come, leading stays false, so later blanks are judged by
        // their class alone.
        leading = leading && c >= 1 && c <= 32;
        char unit[kXmlEscapeMaxPerByte];
        int n;
        if (!form.utf8) {
            n = (leading || !XmlHasClass(c, XML_CLASS_PLAIN_OUTPUT)) ? WriteReference(c, true, unit)
                                                                      : (unit[0] = c, 1);
        } else {
            uint32_t codePoint = XML_CP1252_TO_UNICODE[c];
            // A reference holds the original byte, not the code point. The two are equal here,
            // because only bytes below 0x80 get one.
            n = (form.references && (leading || NeedsReference(codePoint)))
                    ? WriteReference(c, form.upperHex, unit)
                    : WriteUtf8(codePoint, unit);
        }
        // A unit goes in whole or the output ends before it, so neither a reference nor a UTF-8
        // sequence is ever cut.
        if (written + n > capacity - 1) break;
        memcpy(out + written, unit, static_cast<size_t>(n));
        written += n;
    }
    out[written] = '\0';
    return written;
}

int EncodeHexEntities(const char* text, int length, char* out, int capacity) {
    return EscapeXmlText(text, length, out, capacity, {false, true, true, false});
}

int Cp1252ToUtf8(const char* text, char* out, int capacity, int options) {
    bool references = (options & XML_ENCODE_REFERENCES) != 0;
    return EscapeXmlText(text, -1, out, capacity, {true, references, true, false});
}

// Encodes in pieces to need no heap: 600 bytes go out as 256, 256 and 88. A piece may end
// anywhere, since each Windows-1252 byte is a whole character. A null text writes nothing and
// answers 0.
int WriteCp1252AsUtf8(const char* text, FILE* file, int options) {
    constexpr int kChunk = 256;
    // Room for the longest unit for every byte of a piece, so EscapeXmlText never stops early and
    // loses text.
    char encoded[kChunk * kXmlEscapeMaxPerByte + 1];
    bool references = (options & XML_ENCODE_REFERENCES) != 0;
    int length = ResolveLength(text, -1);
    for (int done = 0; done < length; done += kChunk) {
        int piece = length - done < kChunk ? length - done : kChunk;
        int n = EscapeXmlText(text + done, piece, encoded, sizeof encoded,
                              {true, references, false, false});
        // After a failed write the earlier pieces remain in the file, which is left open for the
        // caller.
        if (fwrite(encoded, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) return -1;
    }
    return 0;
}
