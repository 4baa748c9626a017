/*
 * Builds the header and command texts of a mail in buffers that the caller supplies. Addresses are
 * split, names with high bytes become encoded words, the date line is put together from clock
 * readings, and credentials are packed into Base64. Display text may be cut to fit, but
 * credentials are refused whole, because a shortened one would be a different one.
 */
#include "actions/mail_header_text.h"

#include <cstring>

#include "foundation/base64.h"
#include "foundation/clock.h"
#include "foundation/strings.h"

namespace {

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char kEncodedWordStart[] = "=?iso-8859-1?Q?";
const char kEncodedWordEnd[] = "?=";

// Room a plain auth text may need: two users of 99 and a password of 99.
constexpr int kPlainAuthBytes = 3 * 100 + 2;

// Read as unsigned bytes: where char is signed, a byte such as 0xF6 would be negative and never
// reach 128.
bool HasHighByte(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p >= 128) return true;
    return false;
}

// Inside a Q-encoded word "=" starts a hex pair, "?" separates the parts and "_" stands for a
// blank, so these three cannot appear as themselves.
bool NeedsHexForm(unsigned char c) { return c == '=' || c == '?' || c == '_' || c >= 128; }

// Used for differences only. Widened before multiplying, because a day number above 24855 times
// 86400 no longer fits 32 bits.
int64_t SecondsSince1600(const DATE_TIME& dt) {
    return static_cast<int64_t>(DayNumber(&dt)) * 86400 + SecondsOfDay(&dt);
}

}  // namespace

int ParseMailAddress(const char* text, char* name, char* address) {
    name[0] = '\0';
    address[0] = '\0';
    if (text == nullptr || text[0] == '\0') return 0;
    const char* open = strchr(text, '<');
    if (open == nullptr) {
        CopyBounded(address, text, kMailFieldCapacity);
        return 1;
    }
    int nameLength = static_cast<int>(open - text);
    LeftPart(text, nameLength, name, kMailFieldCapacity);
    // The range 1 to 31 leaves out 32, which is why the blank in "Joe <a@b>" stays in the name.
    TrimRightRange(name, 1, 31);
    const char* start = open + 1;
    const char* close = strchr(start, '>');
    // Without a ">" the rest of the text is the address; with one, whatever follows it is ignored.
    if (close == nullptr) {
        CopyBounded(address, start, kMailFieldCapacity);
    } else {
        LeftPart(start, static_cast<int>(close - start), address, kMailFieldCapacity);
    }
    return 1;
}

int QEncodeHeaderText(const char* text, char* target, int capacity) {
    if (capacity <= 0) return 0;
    if (text == nullptr) text = "";
    if (!HasHighByte(text)) {
        CopyBounded(target, text, capacity);
        return 1;
    }
    const int endLength = static_cast<int>(sizeof kEncodedWordEnd - 1);
    // The closing "?=" always fits, so even a shortened word stays a word.
    const int room = capacity - 1 - endLength;
    int length = static_cast<int>(sizeof kEncodedWordStart - 1);
    if (room < length) {
        target[0] = '\0';
        return 0;
    }
    memcpy(target, kEncodedWordStart, static_cast<size_t>(length));
    bool complete = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const int need = NeedsHexForm(*p) ? 3 : 1;
        // Checked for the whole form, so that a hex pair is never split.
        if (length + need > room) {
            complete = false;
            break;
        }
        if (*p == ' ') {
            target[length++] = '_';
        } else if (need == 3) {
            target[length++] = '=';
            target[length++] = HexDigitChar(*p >> 4);
            target[length++] = HexDigitChar(*p & 15);
        } else {
            target[length++] = static_cast<char>(*p);
        }
    }
    // The extra byte copied is the terminator of kEncodedWordEnd.
    memcpy(target + length, kEncodedWordEnd, static_cast<size_t>(endLength) + 1);
    return complete ? 1 : 0;
}

void FormatDateHeaderText(const DATE_TIME& local, int32_t offsetMinutes, char* target, int capacity) {
    const int weekday = DayOfWeek(&local);
    // A month or weekday outside its table falls back to the first name instead of reading beyond
    // the array.
    const int month = local.month >= 1 && local.month <= 12 ? local.month - 1 : 0;
    const char sign = offsetMinutes > 0 ? '+' : '-';
    // Hours and minutes are split from the magnitude and the sign is written apart: 330 gives 5 *
    // 100 + 30, shown as +0530, and -300 gives -0500.
    const int32_t magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    FormatBounded(target, capacity, "%s, % 2d %s %04d %02d:%02d:%02d %c%04d",
                  kDayNames[weekday >= 0 && weekday <= 6 ? weekday : 0], static_cast<int>(local.day),
                  kMonthNames[month], static_cast<int>(local.year), static_cast<int>(local.hour),
                  static_cast<int>(local.minute), static_cast<int>(local.second), sign,
                  static_cast<int>((magnitude / 60) * 100 + magnitude % 60));
}

void FormatDateHeader(char* target, int capacity) {
    DATE_TIME local;
    DATE_TIME utc;
    GetLocalNow(&local);
    GetUtcNow(&utc);
    // The two readings may straddle a second; zones lie on whole minutes.
    int64_t seconds = SecondsSince1600(local) - SecondsSince1600(utc);
    // Rounds to the nearest minute on either side of zero. A difference of 7199 seconds gives 7229
    // / 60 = 120 minutes, where plain division would give 119.
    int32_t minutes = static_cast<int32_t>((seconds >= 0 ? seconds + 30 : seconds - 30) / 60);
    FormatDateHeaderText(local, minutes, target, capacity);
}

int PlainAuthArgument(const char* user, const char* password, char* target, int capacity) {
    // Emptied first, so that the refusal below leaves "" and no old content.
    CopyBounded(target, "", capacity);
    if (user == nullptr) user = "";
    if (password == nullptr) password = "";
    const size_t userLength = strlen(user);
    const size_t passwordLength = strlen(password);
    // The sum must be checked before the copies into the fixed buffer. Two users of 99, a password
    // of 99 and two NULs make 299, within the 302 available.
    if (2 * userLength + passwordLength + 2 > static_cast<size_t>(kPlainAuthBytes)) return 0;
    char bytes[kPlainAuthBytes];
    char* p = bytes;
    memcpy(p, user, userLength);
    p += userLength;
    *p++ = '\0';
    memcpy(p, user, userLength);
    p += userLength;
    *p++ = '\0';
    memcpy(p, password, passwordLength);
    p += passwordLength;
    int written = Base64Encode(bytes, static_cast<int>(p - bytes), target, capacity, 0, 0);
    memset(bytes, 0, sizeof bytes);
    if (written < 0) {
        CopyBounded(target, "", capacity);
        return 0;
    }
    return 1;
}

// Works in place and keeps the length, so CR LF becomes two blanks.
void BlankLineBreaks(char* text) {
    if (text == nullptr) return;
    for (char* p = text; *p != '\0'; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
}
