// MD5 message digest: the NTLM messages and the Digest proxy authorization
// share this one implementation.
#pragma once

#include <cstdint>

struct MD5_CONTEXT {
    uint32_t state[4];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
};

void Md5Init(MD5_CONTEXT* context);
void Md5Update(MD5_CONTEXT* context, const void* data, uint32_t length);
// Writes the 16-byte digest and wipes the context.
void Md5Final(uint8_t digest[16], MD5_CONTEXT* context);
// One 64-byte block into the state.
void Md5Transform(uint32_t state[4], const uint8_t block[64]);

// Little-endian conversion between 32-bit words and bytes; length in bytes,
// a multiple of 4.
void Md5Encode(uint8_t* output, const uint32_t* input, uint32_t length);
void Md5Decode(uint32_t* output, const uint8_t* input, uint32_t length);

// Convenience for one buffer.
void Md5Digest(const void* data, uint32_t length, uint8_t digest[16]);
