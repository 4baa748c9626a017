// The NTLM message component: one object per authentication, fed with the
// client's names, answering the type 1 and type 3 messages in Base64.
#pragma once

#include <cstdint>

struct NTLM_SESSION;

// Answers null when memory runs out.
NTLM_SESSION* NtlmCreate();
// Wipes the stored password; null is allowed.
void NtlmRelease(NTLM_SESSION* session);

void NtlmSetWorkstation(NTLM_SESSION* session, const char* workstation);
void NtlmSetDomain(NTLM_SESSION* session, const char* domain);
void NtlmSetUser(NTLM_SESSION* session, const char* user);
void NtlmSetPassword(NTLM_SESSION* session, const char* password);

// Both write the message in Base64 without line breaks and answer its
// length; on failure they answer -1 and leave out "".
int NtlmGenType1(NTLM_SESSION* session, char* out, int capacity);
int NtlmGenType3(NTLM_SESSION* session, const char* type2Base64, char* out, int capacity);

// For reproducible messages: fixes the client challenge and time that
// NtlmGenType3 otherwise takes fresh.
void NtlmFixEntropy(NTLM_SESSION* session, const uint8_t clientChallenge[8], uint64_t fileTime);
