// The SMTP dialogue of one mail over an open connection, and its parts. The
// connection is a NET_STREAM, so the dialogue runs the same against a
// Winsock socket and against a scripted peer.
#pragma once

#include <cstdint>

#include "netlib/net_stream.h"

struct SMTP_MAIL {
    const char* localAddress;  // for HELO
    const char* user;          // AUTH PLAIN only when user and password are non-blank
    const char* password;
    const char* sender;
    const char* recipients;   // separated by ";"
    const char* subject;
    const char* body;
    const char* attachments;  // file paths separated by ";"; blank for a plain mail
    const char* date;         // the Date header's value
    const char* boundary;     // for a multipart mail
    int32_t timeoutSeconds;   // for each reply
};

// 0; -1 when the server refuses a step (its line stays in reply); -2 when an
// attachment cannot be opened; the stream's error code of a failed send or
// read; 14 when memory runs out.
int32_t RunSmtpDialogue(NET_STREAM* stream, const SMTP_MAIL* mail, char* reply, int32_t capacity);

// Reads one whole reply, continuation lines ("250-...") included; reply holds
// its last line, cut to capacity, and is "" when nothing came in time. A
// line longer than the reply buffer is still read to its end, so the next
// reply starts in step.
int32_t SmtpReadReply(NET_STREAM* stream, int32_t timeoutSeconds, char* reply, int32_t capacity);

// The body line by line with CR LF ends and leading dots doubled.
int32_t SendMailBodyLines(NET_STREAM* stream, const char* body);

// The text part and one Base64 part per attachment; -2 when a file cannot be
// opened.
int32_t SendMimeParts(NET_STREAM* stream, const char* body, const char* attachments,
                      const char* boundary);
