// The texts that the SMTP dialogue builds for a mail's commands and header
// lines: addresses, encoded words, the date line and the plain
// authentication argument.
#pragma once

#include <cstdint>

#include "foundation/datetime.h"

// Display names and addresses of the mail header: at most 254 characters.
constexpr int kMailFieldCapacity = 255;

// Splits "Name <address>" or a bare address into name and address (each of
// kMailFieldCapacity). The name keeps a blank before the "<" but loses
// trailing control characters. 0 for an empty text, else 1.
int ParseMailAddress(const char* text, char* name, char* address);

// A text with no byte of 128 or more is copied (cut); otherwise it becomes
// one RFC 2047 Q-encoded word in iso-8859-1. 1, or 0 when the encoded word
// did not fit and was shortened.
int QEncodeHeaderText(const char* text, char* target, int capacity);

// "Tue,  5 Mar 2024 09:03:07 +0100": the local time and its offset from UTC
// in minutes (east positive). A zero offset reads "-0000".
void FormatDateHeaderText(const DATE_TIME& local, int32_t offsetMinutes, char* target, int capacity);

// The local time and its offset taken from the process clock.
void FormatDateHeader(char* target, int capacity);

// Base64 of user NUL user NUL password (RFC 4616, the user as authorization
// identity) into target; 1, or 0 with "" when it does not fit.
int PlainAuthArgument(const char* user, const char* password, char* target, int capacity);

// Line ends in a text that goes into one command or header line become
// blanks, so that outside text cannot start a line of its own.
void BlankLineBreaks(char* text);
