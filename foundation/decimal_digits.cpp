#include "foundation/decimal_digits.h"

int32_t ReadDecimalDigits(const char** cursor, bool negative) {
    const char* p = *cursor;
    // One past INT32_MAX is the magnitude of INT32_MIN; anything larger
    // saturates, and the accumulator never grows beyond that bound.
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude < limit) magnitude = magnitude * 10 + (*p - '0');
    }
    *cursor = p;
    if (magnitude > limit) magnitude = limit;
    if (negative) return static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}
