// Fresh values for each authentication message.
#pragma once

#include <cstdint>

// Fills count bytes from the platform's non-deterministic source; false when
// none is available.
bool NtlmRandomBytes(uint8_t* out, int count);
// Now, in 100 ns units since 1 January 1601 UTC.
uint64_t NtlmFileTimeNow();
