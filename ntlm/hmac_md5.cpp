/*
 * Computes HMAC-MD5 in two passes: the inner hash covers the masked key and the data, the outer
 * one the masked key and the inner digest.
 */
#include "ntlm/hmac_md5.h"

#include <cstring>

#include "ntlm/md5.h"

void HmacMd5(const void* key, uint32_t keyLength, const void* data, uint32_t length,
             uint8_t mac[16]) {
    uint8_t keyBlock[64] = {0};
    // A key over 64 bytes is replaced by its 16-byte digest; the rest of keyBlock stays zero.
    if (keyLength > 64) {
        Md5Digest(key, keyLength, keyBlock);
    } else if (keyLength) {
        memcpy(keyBlock, key, keyLength);
    }
    uint8_t pad[64];
    for (int i = 0; i < 64; i++) pad[i] = keyBlock[i] ^ 0x36;
    uint8_t inner[16];
    MD5_CONTEXT context;
    Md5Init(&context);
    Md5Update(&context, pad, 64);
    Md5Update(&context, data, length);
    Md5Final(inner, &context);

    for (int i = 0; i < 64; i++) pad[i] = keyBlock[i] ^ 0x5c;
    Md5Init(&context);
    Md5Update(&context, pad, 64);
    Md5Update(&context, inner, 16);
    Md5Final(mac, &context);
    // pad is the key under a fixed mask, so it is wiped as well.
    memset(keyBlock, 0, sizeof keyBlock);
    memset(pad, 0, sizeof pad);
}
