// The form in which an authorization value may appear in a debug text: the
// scheme word stays, everything that proves identity is starred out.
#pragma once

#include <cstdint>

void MaskAuthorizationValue(const char* value, char* out, int32_t capacity);
