// The one decimal accumulator behind every number reader of the string
// layer, so that they all treat values beyond 32 bits alike: they saturate
// at INT32_MIN and INT32_MAX instead of wrapping.
#pragma once

#include <cstdint>

// Reads the run of '0'..'9' at *cursor, advances the cursor past it and
// answers its value, negated when negative is set; no digits give 0.
int32_t ReadDecimalDigits(const char** cursor, bool negative);
