/*
 * Builds the text parts of a mail in buffers the caller owns: split addresses, encoded header
 * words, the date, the multipart boundary and values without line breaks. The functions don't call
 * one another and can run in any order. Results that don't fit are cut to the capacity rather than
 * reported. The only state that outlives a call is the seed of the C generator, which making a
 * boundary resets.
 */
#include "netlib/mail_text.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/strings.h"

namespace {

const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Trims in place after the copy, so leading blanks have already used up room: two blanks and
// Joseph before the bracket, at capacity 5, leave Jo.
void TrimBlanks(char* text) {
    TrimRightRange(text, 1, 32);
    TrimLeftRange(text, 1, 32);
}

// Takes an unsigned char so that bytes from 0x80 up don't compare as negative. The signs =, ? and
// _ have a meaning of their own inside a Q-encoded word, where a bare _ reads as a blank.
bool NeedsQuoting(unsigned char c) {
    return c >= 0x80 || c == '=' || c == '?' || c == '_' || c <= ' ';
}

}  // namespace

void SplitMailAddress(const char* text, char* name, int32_t nameCapacity, char* address,
                      int32_t addressCapacity) {
    if (!text) text = "";
    const char* open = strchr(text, '<');
    // With a bracket, the text before the first < is the name; without one, the whole text is the
    // address.
    if (open) {
        int nameLength = (int)(open - text);
        int limit = nameCapacity - 1;
        if (nameLength > limit) nameLength = limit;
        if (nameCapacity > 0) {
            memcpy(name, text, (size_t)(nameLength > 0 ? nameLength : 0));
            name[nameLength > 0 ? nameLength : 0] = 0;
        }
        const char* start = open + 1;
        const char* close = strchr(start, '>');
        // A missing > takes the rest of the text as the address; with one, whatever follows it is
        // ignored.
        int addressLength = close ? (int)(close - start) : (int)strlen(start);
        if (addressCapacity > 0) {
            if (addressLength > addressCapacity - 1) addressLength = addressCapacity - 1;
            memcpy(address, start, (size_t)addressLength);
            address[addressLength] = 0;
        }
    } else {
        CopyBounded(name, "", nameCapacity);
        CopyBounded(address, text, addressCapacity);
    }
    TrimBlanks(name);
    TrimBlanks(address);
}

void EncodeHeaderWord(const char* text, char* out, int32_t capacity) {
    if (!out || capacity < 1) return;
    out[0] = 0;
    if (IsBlank(text)) return;
    // Plain text that begins with =? is encoded too, since a mail reader could take it for a word
    // already encoded.
    if (IsAsciiText(text) && strncmp(text, "=?", 2) != 0) {
        CopyBounded(out, text, capacity);
        return;
    }
    CopyBounded(out, "=?iso-8859-1?Q?", capacity);
    int used = (int)strlen(out);
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        // Six bytes are one escape (3), the closing ?= (2) and the terminator (1), so an escape is
        // never cut. At capacity 20 the 15-byte prefix leaves 5, and no byte of the text goes in.
        if (capacity - used < 6) break;
        if (NeedsQuoting(*p)) {
            out[used++] = '=';
            out[used++] = HexDigitChar(*p >> 4);
            out[used++] = HexDigitChar(*p & 15);
        } else {
            out[used++] = (char)*p;
        }
    }
    out[used] = 0;
    // If the prefix alone nearly fills the buffer, the word stays without its closing mark.
    if (capacity - used >= 3) AppendBounded(out, "?=", capacity);
}

void FormatMailDateParts(const MAIL_DATE* date, char* out, int32_t capacity) {
    int zone = date->zoneMinutesEast;
    // Zero takes the minus sign, so an offset of 0 prints as -0000.
    char sign = zone > 0 ? '+' : '-';
    if (zone < 0) zone = -zone;
    // An index outside its table falls back to Sun or Jan instead of reading past the array. The
    // weekday is not checked against the date.
    int weekday = (date->weekday >= 0 && date->weekday < 7) ? date->weekday : 0;
    int month = (date->month >= 1 && date->month <= 12) ? date->month - 1 : 0;
    // Zone digits are hours times 100 plus minutes: 570 gives 9 * 100 + 30 = 930, printed 0930.
    FormatBounded(out, capacity, "%s, %2d %s %04d %02d:%02d:%02d %c%04d", kWeekdays[weekday],
                  (int)date->day, kMonths[month], (int)date->year, (int)date->hour,
                  (int)date->minute, (int)date->second, sign, (zone / 60) * 100 + zone % 60);
}

void MakeMimeBoundary(char* out, int32_t capacity) {
    // The seed counts whole seconds, so calls within the same second give the same boundary.
    srand((unsigned)time(nullptr));
    // The mask keeps 15 bits, so the first four of the eight digits are 0.
    FormatBounded(out, capacity, "Boundary_%08x", (unsigned)(rand() & 0x7fff));
}

// Works in place and keeps the length: a CR LF pair becomes two blanks.
void BlankLineBreaks(char* text) {
    if (!text) return;
    for (char* p = text; *p; p++)
        if (*p == '\r' || *p == '\n') *p = ' ';
}
