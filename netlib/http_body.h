// Receiving or discarding a response body. A length of 0 means none was
// announced: the body runs until the peer closes or goes quiet for the
// time-out, which ends a body early and without failure.
#pragma once

#include <cstdint>

#include "netlib/net_stream.h"

// Where received body bytes go; answers 0 or the error code of a failed write.
class BODY_SINK {
public:
    virtual ~BODY_SINK() = default;
    virtual int32_t Write(const char* data, int32_t length) = 0;
};

// The receive loop after a first wait of the caller's: stops at the
// announced length, at the limit (0 for none), or when nothing more comes.
int32_t ReceiveBodyInto(NET_STREAM* stream, int32_t timeoutSeconds, int32_t length,
                        int32_t limit, bool readable, BODY_SINK* sink);

// Waits once for the body to begin: 0 or the wait's error code.
int32_t WaitForBody(NET_STREAM* stream, int32_t timeoutSeconds, bool* readable);

// The body as a text of at most capacity - 1 bytes, terminated after the
// bytes received.
int32_t ReceiveBodyToBuffer(NET_STREAM* stream, int32_t timeoutSeconds, int32_t length,
                            char* buffer, int32_t capacity);

// 0, or -1 when a wait runs out or a socket call fails.
int32_t DrainResponseBody(NET_STREAM* stream, int32_t length, int32_t timeoutSeconds);
