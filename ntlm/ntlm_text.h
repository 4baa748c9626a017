// Texts inside NTLM messages: the library's Windows-1252 texts become UTF-16LE
// when the peer speaks Unicode, or stay single bytes (the OEM form) otherwise.
#pragma once

#include <cstdint>

// Encodes text (null counts as "") into out; with upper the letters become
// capitals first. Answers the bytes written, or -1 when out is too small.
int NtlmEncodeText(const char* text, int unicode, int upper, uint8_t* out, int capacity);
