/*
 * Converts Windows-1252 text byte by byte, first to a Unicode value, then optionally to its
 * capital, then to two bytes with the low one first; the OEM form skips the Unicode step.
 */
#include "ntlm/ntlm_text.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the range maps to itself.
const uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint16_t ToUnicode(uint8_t c) {
    if (c >= 0x80 && c < 0xA0) return kHighControls[c - 0x80];
    return c;
}

// 0xF7 is the division sign; minus 32 it would turn into the multiplication sign. 0xFF has its
// capital outside the block, at 0x178.
uint16_t ToUpper(uint16_t u) {
    if (u >= 'a' && u <= 'z') return u - 32;
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 32;
    switch (u) {
        case 0xFF: return 0x178;
        case 0x161: return 0x160;
        case 0x153: return 0x152;
        case 0x17E: return 0x17D;
        default: return u;
    }
}

// Only a to z change; 0xE9 stays as it is.
uint8_t ToUpperByte(uint8_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    return c;
}

}  // namespace

// No terminator is written. On -1 the characters that fitted are already in out.
int NtlmEncodeText(const char* text, int unicode, int upper, uint8_t* out, int capacity) {
    if (!text) text = "";
    int written = 0;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p; p++) {
        if (unicode) {
            if (written + 2 > capacity) return -1;
            uint16_t u = ToUnicode(*p);
            if (upper) u = ToUpper(u);
            out[written++] = (uint8_t)(u & 0xff);
            out[written++] = (uint8_t)(u >> 8);
        } else {
            if (written + 1 > capacity) return -1;
            out[written++] = upper ? ToUpperByte(*p) : *p;
        }
    }
    return written;
}
