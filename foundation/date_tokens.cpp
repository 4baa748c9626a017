// The pattern formatter behind user-chosen date formats such as
// "<dd>.<MM>.<yyyy> <HH>:<mm>".
#include <cstring>

#include "foundation/datetime.h"
#include "foundation/strings.h"

namespace {

// A token longer than this is plain text, not a name.
constexpr int kLongestToken = 98;

int BoundedLength(const char* text, int capacity) {
    const void* end = memchr(text, '\0', static_cast<size_t>(capacity));
    return end != nullptr ? static_cast<int>(static_cast<const char*>(end) - text) : capacity - 1;
}

bool TokenIs(const char* token, int length, const char* name) {
    return static_cast<int>(strlen(name)) == length && memcmp(token, name, length) == 0;
}

// The replacement of a known token into out; false for an unknown one.
bool ReplacementFor(const char* token, int length, const DATE_TIME* dt, char* out,
                    int capacity) {
    const int hour12 = dt->hour % 12 == 0 ? 12 : dt->hour % 12;
    const struct {
        const char* name;
        const char* format;
        int value;
    } numbers[] = {
        {"dd", "%02d", dt->day},         {"d", "%d", dt->day},          {"MM", "%02d", dt->month},
        {"M", "%d", dt->month},          {"yy", "%02d", dt->year % 100}, {"yyyy", "%04d", dt->year},
        {"HH", "%02d", dt->hour},        {"hh", "%02d", hour12},        {"mm", "%02d", dt->minute},
        {"ss", "%02d", dt->second},
    };
    for (const auto& number : numbers) {
        if (!TokenIs(token, length, number.name)) continue;
        FormatBounded(out, capacity, number.format, number.value);
        return true;
    }
    const bool morning = dt->hour < 12;
    if (TokenIs(token, length, "pm")) {
        CopyBounded(out, morning ? "am" : "pm", capacity);
        return true;
    }
    if (TokenIs(token, length, "PM")) {
        CopyBounded(out, morning ? "AM" : "PM", capacity);
        return true;
    }
    return false;
}

}  // namespace

void FormatDateByTokens(char* pattern, int capacity, const DATE_TIME* dt) {
    if (pattern == nullptr || capacity < 1) return;
    const int length = BoundedLength(pattern, capacity);
    int read = 0;
    int write = 0;  // never ahead of read, which is what makes the rewrite in place safe
    bool tokensOn = true;
    while (read < length) {
        if (pattern[read] != '<' || !tokensOn) {
            pattern[write++] = pattern[read++];
            continue;
        }
        const char* close = static_cast<const char*>(
            memchr(pattern + read + 1, '>', static_cast<size_t>(length - read - 1)));
        if (close == nullptr) {
            pattern[write++] = pattern[read++];
            continue;
        }
        const int tokenLength = static_cast<int>(close - pattern) - read - 1;
        if (tokenLength == 0) {
            tokensOn = false;
            read += 2;
            continue;
        }
        if (tokenLength > kLongestToken) {
            pattern[write++] = pattern[read++];
            continue;
        }
        const int span = tokenLength + 2;
        char replacement[16];
        if (ReplacementFor(pattern + read + 1, tokenLength, dt, replacement,
                           sizeof replacement)) {
            // A field far outside its range could outgrow its token; it is
            // cut to the token's width rather than overrun the unread rest.
            int n = static_cast<int>(strlen(replacement));
            if (n > span) n = span;
            memcpy(pattern + write, replacement, static_cast<size_t>(n));
            write += n;
        } else {
            memmove(pattern + write, pattern + read, static_cast<size_t>(span));
            write += span;
        }
        read += span;
    }
    pattern[write] = '\0';
}
