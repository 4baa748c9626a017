/*
 * Copies a value up to its first blank and writes a fixed number of stars for the rest.
 */
#include "netlib/credential_mask.h"

#include <cstring>

#include "foundation/strings.h"
#include "foundation/text_span.h"

void MaskAuthorizationValue(const char* value, char* out, int32_t capacity) {
    if (out == nullptr || capacity < 1) return;
    out[0] = '\0';
    if (IsBlank(value)) return;
    const char* blank = strchr(value, ' ');
    // A value without a blank has no scheme to keep and is starred whole.
    const int schemeLength = blank != nullptr ? static_cast<int>(blank - value) : 0;
    CopySpanBounded(out, value, schemeLength, capacity);
    AppendBounded(out, schemeLength > 0 ? " ********" : "********", capacity);
}
