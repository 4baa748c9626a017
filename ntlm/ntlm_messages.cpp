/*
 * Builds the first and third NTLM messages and parses the second, the server's challenge. A
 * message is a fixed header followed by payload, and header fields give the length and offset of
 * each payload item, all little-endian. NtlmParseChallenge leaves targetInfo pointing into the
 * received message, so that buffer must stay alive and unchanged until NtlmBuildAuthenticate has
 * run. The builders return the number of bytes used, or -1, after which the output may be partly
 * written.
 */
#include "ntlm/ntlm_messages.h"

#include <cstring>
#include <new>

#include "ntlm/hmac_md5.h"
#include "ntlm/md4.h"
#include "ntlm/ntlm_text.h"

namespace {

const uint8_t kSignature[8] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0};

const uint16_t kAvEol = 0;
const uint16_t kAvTimestamp = 7;

// Our names are at most a few hundred characters; this bounds each encoded
// text and keeps every buffer on the stack.
const int kTextCapacity = 1024;

// Offered in the first message, and used in the third as a mask on what the server chose.
const uint32_t kOurFlags = NTLM_NEGOTIATE_UNICODE | NTLM_NEGOTIATE_OEM | NTLM_REQUEST_TARGET |
                           NTLM_NEGOTIATE_NTLM | NTLM_NEGOTIATE_ALWAYS_SIGN |
                           NTLM_NEGOTIATE_EXTENDED_SESSIONSECURITY | NTLM_NEGOTIATE_128 |
                           NTLM_NEGOTIATE_56;

// Reading byte by byte works at unaligned offsets and in either host byte order.
uint16_t Read16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint64_t Read64(const uint8_t* p) { return (uint64_t)Read32(p) | ((uint64_t)Read32(p + 4) << 32); }
void Write16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void Write32(uint8_t* p, uint32_t v) {
    Write16(p, v & 0xffff);
    Write16(p + 2, v >> 16);
}
void Write64(uint8_t* p, uint64_t v) {
    Write32(p, (uint32_t)v);
    Write32(p + 4, (uint32_t)(v >> 32));
}

// Writes the fields of a payload item (length, maximum length, offset) at
// field and copies the bytes at *used, which advances.
bool PutPayload(uint8_t* out, int capacity, int field, int* used, const uint8_t* data, int length) {
    // Refuses before anything is written, so *used stays as it was. The length fields have 16
    // bits, hence the first limit. With *used at 64, an item of 24 bytes gets the fields 24, 24,
    // 64 and moves *used to 88.
    if (length > 0xffff || *used + length > capacity) return false;
    Write16(out + field, (uint32_t)length);
    Write16(out + field + 2, (uint32_t)length);
    Write32(out + field + 4, (uint32_t)*used);
    if (length) memcpy(out + *used, data, (size_t)length);
    *used += length;
    return true;
}

// Walks the attribute list; finds the server's time stamp on the way.
int ScanTargetInfo(const uint8_t* info, uint32_t length, NTLM_CHALLENGE* challenge) {
    uint32_t at = 0;
    while (at + 4 <= length) {
        uint16_t id = Read16(info + at);
        uint16_t size = Read16(info + at + 2);
        at += 4;
        // at never exceeds length here, so the subtraction cannot wrap.
        if (size > length - at) return NtlmParseBadTargetInfo;
        // Only the end marker makes the list valid; bytes behind it are ignored.
        if (id == kAvEol) return NtlmParseOk;
        if (id == kAvTimestamp) {
            if (size != 8) return NtlmParseBadTargetInfo;
            challenge->hasTimestamp = 1;
            challenge->timestamp = Read64(info + at);
        }
        at += size;
    }
    return NtlmParseBadTargetInfo;  // no end marker
}

}  // namespace

int NtlmParseChallenge(const uint8_t* message, uint32_t length, NTLM_CHALLENGE* challenge) {
    // The result is zeroed first and filled only at the end from a local copy, so a refused
    // message leaves no partial values for the caller.
    memset(challenge, 0, sizeof *challenge);
    // 32 bytes reach through the server challenge, which occupies offsets 24 to 31; the reads
    // below rely on this.
    if (!message || length < 32) return NtlmParseTooShort;
    if (memcmp(message, kSignature, 8) != 0) return NtlmParseBadSignature;
    if (Read32(message + 8) != 2) return NtlmParseWrongType;

    // The target name is never used: one that lies outside the message, as
    // some proxies send it, reads as empty instead of refusing the challenge.
    NTLM_CHALLENGE parsed;
    memset(&parsed, 0, sizeof parsed);
    parsed.flags = Read32(message + 20);
    memcpy(parsed.serverChallenge, message + 24, 8);

    // Messages of the oldest form end after the reserved bytes and carry no
    // attribute list; neither does one that does not announce it, whose
    // payload may begin where the list's fields would be.
    if (length >= 48 && (parsed.flags & NTLM_NEGOTIATE_TARGET_INFO) != 0) {
        uint32_t infoLength = Read16(message + 40);
        uint32_t infoOffset = Read32(message + 44);
        if (infoLength) {
            // The offset is tested first so that the subtraction cannot wrap. In a message of 100
            // bytes, a list of 20 at offset 90 is refused because only 10 remain.
            if (infoOffset > length || infoLength > length - infoOffset) return NtlmParseBadField;
            parsed.targetInfo = message + infoOffset;
            parsed.targetInfoLength = infoLength;
            int scanned = ScanTargetInfo(parsed.targetInfo, infoLength, &parsed);
            if (scanned != NtlmParseOk) return scanned;
        }
    }
    *challenge = parsed;
    return NtlmParseOk;
}

// Writes the domain and workstation in OEM form behind a 32-byte header. An empty name leaves its
// fields zero and its flag unset.
int NtlmBuildNegotiate(const char* domain, const char* workstation, uint8_t* out, int capacity) {
    const int header = 32;
    if (capacity < header) return -1;
    memset(out, 0, header);
    memcpy(out, kSignature, 8);
    Write32(out + 8, 1);

    // Collected here and written last, since the "supplied" bits depend on which names turn out to
    // be present.
    uint32_t flags = kOurFlags;
    int used = header;
    uint8_t text[kTextCapacity];
    int n = NtlmEncodeText(domain, 0, 0, text, sizeof text);
    if (n < 0) return -1;
    if (n > 0) {
        if (!PutPayload(out, capacity, 16, &used, text, n)) return -1;
        flags |= NTLM_OEM_DOMAIN_SUPPLIED;
    }
    n = NtlmEncodeText(workstation, 0, 0, text, sizeof text);
    if (n < 0) return -1;
    if (n > 0) {
        if (!PutPayload(out, capacity, 24, &used, text, n)) return -1;
        flags |= NTLM_OEM_WORKSTATION_SUPPLIED;
    }
    Write32(out + 12, flags);
    return used;
}

// Derives the NTLMv2 key: the MD4 digest of the Unicode password becomes the HMAC key over user
// name and domain, joined without a separator. Both NTLMv2 responses are computed with it.
void NtlmOwfV2(const char* password, const char* user, const char* domain, uint8_t key[16]) {
    uint8_t text[2 * kTextCapacity];
    int n = NtlmEncodeText(password, 1, 0, text, sizeof text);
    uint8_t ntHash[16];
    Md4Digest(text, n < 0 ? 0 : (uint32_t)n, ntHash);

    // NTLMv2 takes the user name in upper case but the domain as given, hence the different third
    // argument. Each gets at most half of the buffer, so the domain fits behind the longest user
    // name.
    int userLength = NtlmEncodeText(user, 1, 1, text, kTextCapacity);
    if (userLength < 0) userLength = 0;
    int domainLength = NtlmEncodeText(domain, 1, 0, text + userLength, kTextCapacity);
    if (domainLength < 0) domainLength = 0;
    HmacMd5(ntHash, 16, text, (uint32_t)(userLength + domainLength), key);
    memset(text, 0, sizeof text);
    memset(ntHash, 0, sizeof ntHash);
}

// Answers a parsed challenge. The proof is an HMAC over the server challenge and the blob, and the
// server needs the same blob to check it, so both are sent. The caller supplies a fresh
// clientChallenge, and fileTime is used only when the server sent no time stamp.
int NtlmBuildAuthenticate(const NTLM_CHALLENGE* challenge, const NTLM_CREDENTIALS* credentials,
                          const uint8_t clientChallenge[8], uint64_t fileTime, uint8_t* out,
                          int capacity) {
    const int header = 64;
    if (capacity < header) return -1;
    int unicode = (challenge->flags & NTLM_NEGOTIATE_UNICODE) != 0;

    uint8_t key[16];
    NtlmOwfV2(credentials->password, credentials->user, credentials->domain, key);

    // The client's blob ("temp"): version bytes, time, client challenge and
    // the server's attribute list, which the proof binds.
    const uint32_t blobLength = 28 + challenge->targetInfoLength + 4;
    const uint32_t proofInputLength = 8 + blobLength;
    // The output must hold at least the proof and the blob, so a hopeless capacity is refused
    // before allocating.
    if (proofInputLength + 16 > (uint32_t)capacity) return -1;
    uint8_t* proofInput = new (std::nothrow) uint8_t[proofInputLength];
    if (!proofInput) return -1;
    uint8_t* blob = proofInput + 8;
    memcpy(proofInput, challenge->serverChallenge, 8);
    // Supplies the reserved bytes and the four zero bytes at the end, which are not written again.
    memset(blob, 0, blobLength);
    blob[0] = 1;
    blob[1] = 1;
    Write64(blob + 8, challenge->hasTimestamp ? challenge->timestamp : fileTime);
    memcpy(blob + 16, clientChallenge, 8);
    if (challenge->targetInfoLength)
        memcpy(blob + 28, challenge->targetInfo, challenge->targetInfoLength);

    uint8_t proof[16];
    HmacMd5(key, 16, proofInput, proofInputLength, proof);

    // Stays all zero when the server sent a time stamp. Otherwise it is a 16-byte HMAC over both
    // challenges, followed by the 8-byte client challenge.
    uint8_t lmResponse[24] = {0};
    if (!challenge->hasTimestamp) {
        // Without the server's time the LMv2 response is still expected.
        uint8_t lmInput[16];
        memcpy(lmInput, challenge->serverChallenge, 8);
        memcpy(lmInput + 8, clientChallenge, 8);
        HmacMd5(key, 16, lmInput, 16, lmResponse);
        memcpy(lmResponse + 16, clientChallenge, 8);
    }
    memset(key, 0, sizeof key);

    memset(out, 0, header);
    memcpy(out, kSignature, 8);
    Write32(out + 8, 3);
    int used = header;
    bool ok = PutPayload(out, capacity, 12, &used, lmResponse, 24);
    // The NT response is the proof and the blob back to back.
    if (ok && used + 16 + (int)blobLength <= capacity && 16 + blobLength <= 0xffff) {
        // Filled in by hand because PutPayload copies from one array and this item comes from two.
        // With the 36-byte list, the item starts at 64 + 24 = 88, takes 84 bytes and ends at 172.
        Write16(out + 20, 16 + blobLength);
        Write16(out + 22, 16 + blobLength);
        Write32(out + 24, (uint32_t)used);
        memcpy(out + used, proof, 16);
        memcpy(out + used + 16, blob, blobLength);
        used += 16 + (int)blobLength;
    } else {
        ok = false;
    }
    // The blob is already copied into out, and freeing it here covers the failure returns below.
    delete[] proofInput;

    uint8_t text[2 * kTextCapacity];
    int n;
    if (ok) {
        // The names follow the character set chosen in the challenge, unlike the key, which is
        // always derived from Unicode text.
        n = NtlmEncodeText(credentials->domain, unicode, 0, text, sizeof text);
        ok = n >= 0 && PutPayload(out, capacity, 28, &used, text, n);
    }
    if (ok) {
        n = NtlmEncodeText(credentials->user, unicode, 0, text, sizeof text);
        ok = n >= 0 && PutPayload(out, capacity, 36, &used, text, n);
    }
    if (ok) {
        n = NtlmEncodeText(credentials->workstation, unicode, 0, text, sizeof text);
        ok = n >= 0 && PutPayload(out, capacity, 44, &used, text, n);
    }
    // An empty item: the session key field gets length 0 but still a valid offset.
    if (ok) ok = PutPayload(out, capacity, 52, &used, nullptr, 0);
    if (!ok) return -1;

    // Confirms only flags that the server set and this code knows. When Unicode is chosen the OEM
    // bit is dropped, so the message names a single character set.
    uint32_t flags = challenge->flags & (kOurFlags | NTLM_NEGOTIATE_TARGET_INFO);
    if (unicode) flags &= ~(uint32_t)NTLM_NEGOTIATE_OEM;
    Write32(out + 60, flags);
    return used;
}
