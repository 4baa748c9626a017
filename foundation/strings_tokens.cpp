/*
 * Walks delimited text through a cursor that the caller owns: NextFieldSpan finds a field and
 * moves the cursor, and the readers here copy that field into a bounded buffer or turn it into a
 * number. The list functions repeat this step, so successive reads must share one cursor. Writing
 * a list goes the other way, but into entries ended by NUL rather than by a delimiter.
 */
#include "foundation/strings.h"
#include "foundation/text_span.h"

// out is emptied before the search, so a call that finds no field leaves "" behind. Without a
// usable out the cursor does not move.
int NextToken(const char** cursor, char delimiter, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return 0;
    out[0] = '\0';
    TEXT_SPAN field;
    if (!NextFieldSpan(cursor, delimiter, &field)) return 0;
    CopySpanBounded(out, field.start, field.length, capacity);
    return 1;
}

int NextTokenInt(const char** cursor, char delimiter, int32_t* value) {
    char field[100];
    int found = NextToken(cursor, delimiter, field, sizeof field);
    // A 0 can mean no field, an empty field or a field without a number; only the returned found
    // tells the first case from the others.
    if (value != nullptr) *value = found ? ToLong(field) : 0;
    return found;
}

int NthToken(const char* text, int n, char delimiter, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return 0;
    out[0] = '\0';
    const char* cursor = text;
    TEXT_SPAN skipped;
    for (int i = 0; i < n; ++i) {
        if (!NextFieldSpan(&cursor, delimiter, &skipped)) return 0;
    }
    return NextToken(&cursor, delimiter, out, capacity);
}

void SplitAtFirst(const char* text, char delimiter, char* head, int headCapacity, char* tail,
                  int tailCapacity) {
    if (text == nullptr) text = "";
    const char* cut = text;
    while (*cut != '\0' && *cut != delimiter) ++cut;
    // Without a delimiter cut rests on the NUL, and rest must stay there too: cut + 1 would lie
    // beyond the text.
    const char* rest = *cut != '\0' ? cut + 1 : cut;
    const int headLength = static_cast<int>(cut - text);
    // Either output may be the text's own buffer; copy first the part that
    // the other copy would overwrite.
    if (tail == text) {
        CopySpanBounded(head, text, headLength, headCapacity);
        CopyBounded(tail, rest, tailCapacity);
        return;
    }
    CopyBounded(tail, rest, tailCapacity);
    CopySpanBounded(head, text, headLength, headCapacity);
}

int CountFields(const char* text, char delimiter) {
    if (text == nullptr || text[0] == '\0' || delimiter == '\0') return 0;
    int count = 1;
    for (const char* p = text; *p != '\0'; ++p) {
        // A delimiter opens another field only when something follows it, so "a,b," and ",," both
        // count 2.
        if (*p == delimiter && p[1] != '\0') ++count;
    }
    return count;
}

int IsIntInList(int32_t value, const char* text, char delimiter) {
    const char* cursor = text;
    int32_t field;
    while (NextTokenInt(&cursor, delimiter, &field)) {
        if (field == value) return 1;
    }
    return 0;
}

void ParseIntList(const char* text, int32_t* values, int count, int32_t defaultValue) {
    if (values == nullptr) return;
    const char* cursor = text;
    for (int i = 0; i < count; ++i) {
        char field[50];
        values[i] = NextToken(&cursor, ',', field, sizeof field) ? ToLong(field) : defaultValue;
    }
}

// The result is a run of NUL-ended numbers closed by an empty entry: 5 and 7 become 5 NUL 7 NUL
// NUL and need a capacity of 5. A number that does not fit is left out, and a shorter one after it
// may still be written.
void IntListToText(const int32_t* values, int count, int32_t skipValue, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    char* write = out;
    int remaining = capacity;
    for (int i = 0; values != nullptr && i < count; ++i) {
        if (values[i] == skipValue) continue;
        char number[16];
        int length = FormatBounded(number, sizeof number, "%d", static_cast<int>(values[i]));
        // Each entry keeps room behind it for the NUL that closes the list.
        if (length + 1 >= remaining) continue;
        CopyBounded(write, number, length + 1);
        write += length + 1;
        remaining -= length + 1;
    }
    *write = '\0';
}
