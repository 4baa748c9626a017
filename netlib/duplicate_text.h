// A heap copy of a text for the library's own use; release with free().
#pragma once

#include <cstdint>

// *copy becomes none first; a null text gives 0 and no copy. 0, or 14 when
// the copy cannot be allocated.
int32_t DuplicateText(const char* text, char** copy);
