// Text and byte transfers on a connection, as the TCP exports offer them.
#pragma once

#include <cstdint>

#include "netlib/net_stream.h"

// Sends the bytes in pieces of at most 65534; a piece taken only in part is
// continued, so success means every byte went out.
int32_t SendBytes(NET_STREAM* stream, const char* data, int32_t length);
int32_t SendText(NET_STREAM* stream, const char* text);

// One line up to and including its line feed, or capacity - 1 bytes, or what
// came before the peer went quiet or closed. The buffer is cleared first.
int32_t ReceiveLine(NET_STREAM* stream, char* buffer, int32_t capacity, int32_t timeoutSeconds);

// One receive of at most capacity - 1 bytes after one wait.
int32_t ReceiveBytes(NET_STREAM* stream, char* buffer, int32_t capacity, int32_t timeoutSeconds);
