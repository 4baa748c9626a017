/*
 * Looks up name and value pairs in both directions. By name it bisects, so the rows must ascend in
 * the order of the comparison that bit 0 of flags selects; by value it scans from the front and
 * needs no order.
 */
#include "foundation/strings.h"

const NAME_VALUE* FindRowByName(const NAME_VALUE* rows, int count, const char* name, int flags) {
    if (rows == nullptr || name == nullptr) return nullptr;
    int (*compare)(const char*, const char*) = (flags & 1) ? CompareNoCase : CompareExact;
    while (count >= 1) {
        const NAME_VALUE* middle = rows + count / 2;
        int order = compare(name, middle->name);
        if (order == 0) return middle;
        if (order > 0) {
            rows = middle + 1;
            // Rows left above the middle: 4 of 9, since 8 / 2 is 4, and 3 of 8, since 7 / 2 is 3.
            count = (count - 1) / 2;
        } else {
            count = count / 2;
        }
    }
    return nullptr;
}

int32_t LookupValueByName(const NAME_VALUE* rows, int count, const char* name, int flags) {
    const NAME_VALUE* row = FindRowByName(rows, count, name ? name : "", flags);
    // An absent name and a row holding 0 give the same answer; FindRowByName tells them apart.
    return row != nullptr ? row->value : 0;
}

int LookupNameByValue(const NAME_VALUE* rows, int count, int32_t value, char* out, int capacity) {
    for (int i = 0; rows != nullptr && i < count; ++i) {
        if (rows[i].value != value) continue;
        CopyBounded(out, rows[i].name, capacity);
        return i;
    }
    CopyBounded(out, "", capacity);
    return -1;
}
