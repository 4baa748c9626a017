// HMAC with MD5 as its hash.
#pragma once

#include <cstdint>

void HmacMd5(const void* key, uint32_t keyLength, const void* data, uint32_t length,
             uint8_t mac[16]);
