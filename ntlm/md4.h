// MD4 message digest, needed only for the NT one-way function of the
// password. Not for any other use: MD4 is broken as a general hash.
#pragma once

#include <cstdint>

void Md4Digest(const void* data, uint32_t length, uint8_t digest[16]);
