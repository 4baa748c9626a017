/*
 * Compares dotted versions field by field as numbers, not as text, so "1.10" ranks above "1.9".
 * The first field that differs decides.
 */
#include "foundation/decimal_digits.h"
#include "foundation/strings.h"

namespace {

// A version field counts by its leading digits only: no sign, no blanks.
int32_t FieldValue(const char* field) { return ReadDecimalDigits(&field, false); }

}  // namespace

int CompareVersions(const char* a, const char* b) {
    const char* cursorA = a ? a : "";
    const char* cursorB = b ? b : "";
    for (;;) {
        char fieldA[20];
        char fieldB[20];
        NextToken(&cursorA, '.', fieldA, sizeof fieldA);
        NextToken(&cursorB, '.', fieldB, sizeof fieldB);
        int32_t valueA = FieldValue(fieldA);
        int32_t valueB = FieldValue(fieldB);
        if (valueA < valueB) return -1;
        if (valueA > valueB) return 1;
        // Equal values alone do not end the loop. At the end of both texts NextToken leaves both
        // fields empty, and that stops it.
        if (IsBlank(fieldA) && IsBlank(fieldB)) return 0;
    }
}
