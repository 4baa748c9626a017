/*
 * Converts texts between raw bytes and a form in which control bytes, and on request quotes and
 * spaces, are written as escape sequences. Decoding works in place, one sequence at a time through
 * DecodeSequence; encoding builds a small piece per byte in EncodeByte and appends it to a bounded
 * buffer. The two directions must stay in step: a sequence that EncodeByte writes has to be one
 * that DecodeSequence reads back.
 */
#include "foundation/escapes.h"

#include "foundation/strings.h"

namespace {

// The byte that the sequence starting after the escape character stands for;
// *consumed receives how many characters after the escape it used. Answers
// -1 when the escape stands for itself.
int DecodeSequence(const char* p, int* consumed, char escapeChar) {
    const char c = p[0];
    *consumed = 1;
    if (c == escapeChar) return static_cast<unsigned char>(escapeChar);
    switch (c) {
    case 'a': return 8;
    case 't': return 9;
    case 'n': return 10;
    case 'r': return 13;
    case 'q': return '"';
    case 'd':
    case 'x':
        // Both digits must be there, which also keeps the read inside the text. Otherwise only the
        // letter is consumed, so "\x4" becomes "\4".
        if (p[1] == '\0' || p[2] == '\0') return -1;
        *consumed = 3;
        if (c == 'x') return HexDigitValue(static_cast<unsigned char>(p[1])) * 16 +
                             HexDigitValue(static_cast<unsigned char>(p[2]));
        {
            char digits[3] = {p[1], p[2], '\0'};
            // The low eight bits are kept, so the digits "-1" give 255.
            return static_cast<int>(static_cast<unsigned>(ToLong(digits)) & 0xFFu);
        }
    default:
        return -1;
    }
}

}  // namespace

// Works in place because a sequence takes at least two characters and yields at most one, so out
// never overtakes in.
void UnescapeBackslash(char* text, char escapeChar) {
    if (text == nullptr) return;
    if (escapeChar == '\0') escapeChar = '\\';
    const char* in = text;
    char* out = text;
    while (*in != '\0') {
        if (*in != escapeChar) {
            *out++ = *in++;
            continue;
        }
        ++in;
        if (*in == '\0') break;  // a lone escape at the end is dropped
        int consumed = 0;
        int value = DecodeSequence(in, &consumed, escapeChar);
        in += consumed;
        // An unknown sequence keeps the escape character but loses its letter: "\Q" becomes "\".
        if (value < 0) {
            *out++ = escapeChar;
            continue;
        }
        if (value == 0) break;  // a decoded NUL ends the text
        *out++ = static_cast<char>(value);
    }
    *out = '\0';
}

namespace {

// The encoded form of one byte into piece (at most 4 characters + NUL).
void EncodeByte(unsigned char b, bool leadingSpace, int flags, char escapeChar, char* piece) {
    const char esc[2] = {escapeChar, '\0'};
    piece[0] = '\0';
    if (b == ' ' && leadingSpace && (flags & EscapeLeadingSpaces)) {
        // The numeric form is used because DecodeSequence has no letter for a space.
        FormatBounded(piece, 5, "%sx20", esc);
    } else if (b > 32 && b != static_cast<unsigned char>(escapeChar) && b != '"') {
        piece[0] = static_cast<char>(b);
        piece[1] = '\0';
    } else if (b == ' ') {
        if (flags & EscapeSpaces) FormatBounded(piece, 5, "%sx20", esc);
        else CopyBounded(piece, " ", 5);
    } else if (b == '"') {
        if (flags & EscapeQuotes) FormatBounded(piece, 5, "%sq", esc);
        else CopyBounded(piece, "\"", 5);
    } else if (b == static_cast<unsigned char>(escapeChar)) {
        FormatBounded(piece, 5, "%s%s", esc, esc);
    } else if (b == 8 || b == 9 || b == 10) {
        FormatBounded(piece, 5, "%s%c", esc, b == 8 ? 'a' : (b == 9 ? 't' : 'n'));
    } else if (b == 13) {
        if (!(flags & EscapeDropCarriageReturns)) FormatBounded(piece, 5, "%sr", esc);
    } else if (flags & EscapeControlsHex) {
        FormatBounded(piece, 5, "%sx%c%c", esc, HexDigitChar(b >> 4), HexDigitChar(b & 15));
    } else {
        // Only bytes below 32 get here, so two digits are enough, and the decoder reads exactly
        // two: byte 1 has to be written as "d01".
        FormatBounded(piece, 5, "%sd%02d", esc, b);
    }
}

}  // namespace

void EscapeBackslash(const char* source, char* out, int capacity, int flags, char escapeChar) {
    if (out == nullptr || capacity < 1) return;
    if (source == nullptr) source = "";
    if (escapeChar == '\0') escapeChar = '\\';
    out[0] = '\0';
    int used = 0;
    bool leading = true;
    // A piece has at most 4 characters, so with more than 10 bytes left it fits whole and no
    // sequence is cut in half.
    for (const char* p = source; *p != '\0' && capacity - used > 10; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b != ' ') leading = false;
        char piece[5];
        EncodeByte(b, leading, flags, escapeChar, piece);
        // Appending at the current end avoids a new scan from the start; a dropped carriage return
        // gives an empty piece and leaves used as it is.
        AppendBounded(out + used, piece, capacity - used);
        while (out[used] != '\0') ++used;
    }
}
