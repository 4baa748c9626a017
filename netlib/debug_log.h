// The library's debug text hook: one process-wide callback and user value.
#pragma once

#include "netlib/netvane_types.h"

void SetDebugHook(NETVANE_DEBUG_CALLBACK callback, uint32_t userValue);

// Formats at most 499 characters and hands them to the hook; does nothing,
// not even the formatting, while no hook is set.
void DebugLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
