/*
 * Keeps a client's names and password and turns them into Base64 NTLM messages. The caller creates
 * a session, sets the texts, asks for type 1, and passes the server's answer to NtlmGenType3,
 * which decodes, parses, picks a client challenge and time, builds and encodes. No state passes
 * from type 1 to type 3 except the stored texts, so user and password may be set between them.
 */
#include "ntlm/ntlm_session.h"

#include <cstring>
#include <new>

#include "foundation/base64.h"
#include "foundation/strings.h"
#include "ntlm/ntlm_entropy.h"
#include "ntlm/ntlm_messages.h"

// Must stay a plain struct without constructors, because NtlmCreate clears it with memset.
struct NTLM_SESSION {
    char workstation[256];
    char domain[256];
    char user[256];
    char password[256];
    bool fixedEntropy;
    uint8_t clientChallenge[8];
    uint64_t fileTime;
};

namespace {

const int kMessageCapacity = 4096;

// Passes a builder's -1 on. Callers have checked that capacity is at least 1 and set out to "", so
// the early return leaves it empty; after a failed encoding it is emptied again.
int EncodeMessage(const uint8_t* message, int length, char* out, int capacity) {
    if (length < 0) return -1;
    int n = Base64Encode(message, length, out, capacity, 0, 0);
    if (n < 0) {
        out[0] = 0;
        return -1;
    }
    return n;
}

}  // namespace

NTLM_SESSION* NtlmCreate() {
    NTLM_SESSION* session = new (std::nothrow) NTLM_SESSION;
    // Zeros make each text "" and leave fixedEntropy false, so a new session draws random
    // challenges.
    if (session) memset(session, 0, sizeof *session);
    return session;
}

void NtlmRelease(NTLM_SESSION* session) {
    if (!session) return;
    // Through a volatile pointer the compiler may not drop these writes as useless before the
    // delete.
    volatile char* p = session->password;
    for (size_t i = 0; i < sizeof session->password; i++) p[i] = 0;
    delete session;
}

void NtlmSetWorkstation(NTLM_SESSION* session, const char* text) {
    CopyBounded(session->workstation, text, sizeof session->workstation);
}
void NtlmSetDomain(NTLM_SESSION* session, const char* text) {
    CopyBounded(session->domain, text, sizeof session->domain);
}
void NtlmSetUser(NTLM_SESSION* session, const char* text) {
    CopyBounded(session->user, text, sizeof session->user);
}
void NtlmSetPassword(NTLM_SESSION* session, const char* text) {
    CopyBounded(session->password, text, sizeof session->password);
}

// Stays in force for every later type 3 message of the session.
void NtlmFixEntropy(NTLM_SESSION* session, const uint8_t clientChallenge[8], uint64_t fileTime) {
    session->fixedEntropy = true;
    memcpy(session->clientChallenge, clientChallenge, 8);
    session->fileTime = fileTime;
}

int NtlmGenType1(NTLM_SESSION* session, char* out, int capacity) {
    if (!out || capacity < 1) return -1;
    out[0] = 0;
    uint8_t message[kMessageCapacity];
    int length = NtlmBuildNegotiate(session->domain, session->workstation, message, sizeof message);
    return EncodeMessage(message, length, out, capacity);
}

int NtlmGenType3(NTLM_SESSION* session, const char* type2Base64, char* out, int capacity) {
    if (!out || capacity < 1) return -1;
    out[0] = 0;
    if (!type2Base64) return -1;
    // challenge.targetInfo points into this buffer, so it must stay unchanged until
    // NtlmBuildAuthenticate has returned.
    uint8_t challengeBytes[kMessageCapacity];
    int challengeLength = Base64Decode(type2Base64, challengeBytes, sizeof challengeBytes);
    if (challengeLength < 0) return -1;
    NTLM_CHALLENGE challenge;
    if (NtlmParseChallenge(challengeBytes, (uint32_t)challengeLength, &challenge) != NtlmParseOk)
        return -1;

    uint8_t clientChallenge[8];
    uint64_t fileTime;
    if (session->fixedEntropy) {
        memcpy(clientChallenge, session->clientChallenge, 8);
        fileTime = session->fileTime;
    } else {
        // A guessable client challenge would weaken the response: no
        // message rather than a predictable one.
        if (!NtlmRandomBytes(clientChallenge, 8)) return -1;
        fileTime = NtlmFileTimeNow();
    }
    NTLM_CREDENTIALS credentials = {session->user, session->domain, session->password,
                                    session->workstation};
    uint8_t message[kMessageCapacity];
    int length = NtlmBuildAuthenticate(&challenge, &credentials, clientChallenge, fileTime, message,
                                       sizeof message);
    int n = EncodeMessage(message, length, out, capacity);
    memset(message, 0, sizeof message);
    return n;
}
