/*
 * Prepares message texts: one function reads the kind of message from a leading mark, the other
 * replaces placeholders within a bounded buffer.
 */
#include "korvel32/message_text.h"

#include <cstring>

#include "foundation/strings.h"

// "?YN Delete %s?" gives MessageQuestion and the body "Delete %s?". The body points into text, so
// it lives only as long as text does.
MESSAGE_KIND SplitMessageMark(const char* text, const char** body) {
    struct MARK {
        const char* prefix;
        MESSAGE_KIND kind;
    };
    static const MARK kMarks[] = {
        {"?YN ", MessageQuestion}, {"s ", MessageError}, {"i ", MessageInfo}, {"! ", MessageWarning}};
    if (text == nullptr) text = "";
    for (const MARK& mark : kMarks) {
        const size_t length = strlen(mark.prefix);
        if (strncmp(text, mark.prefix, length) == 0) {
            *body = text + length;
            return mark.kind;
        }
    }
    *body = text;
    return MessagePlain;
}

void FillStringInserts(const char* pattern, const char* const* inserts, int insertCount, char* out,
                       int capacity) {
    if (out == nullptr || capacity < 1) return;
    out[0] = '\0';
    if (pattern == nullptr) return;
    int next = 0;
    int length = 0;
    char piece[2] = {0, 0};
    for (const char* p = pattern; *p != '\0' && length < capacity - 1; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            const char* insert = next < insertCount && inserts != nullptr ? inserts[next] : nullptr;
            ++next;
            AppendBounded(out, insert, capacity);
            // Measured again, because the bounded append may have cut the insert short.
            length = static_cast<int>(strlen(out));
            ++p;
            continue;
        }
        // Skipping the first sign makes "%%s" come out as a literal "%s" and uses up no insert.
        if (p[0] == '%' && p[1] == '%') ++p;
        piece[0] = *p;
        AppendBounded(out, piece, capacity);
        ++length;
    }
}
