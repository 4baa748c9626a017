// Receiving or discarding a response body from the connection's reader,
// which may already hold its first bytes. A length of 0 means none was
// announced: the body runs until the peer closes or goes quiet for the
// time-out, which ends a body early and without failure.
#pragma once

#include <cstdint>

#include "netlib/buffered_reader.h"

// Where received body bytes go: Room offers memory to receive into, Commit
// takes the bytes received there; Commit answers 0 or the error code of a
// failed write.
class BODY_SINK {
public:
    virtual ~BODY_SINK() = default;
    virtual char* Room(int32_t* length) = 0;
    virtual int32_t Commit(int32_t length) = 0;
};

// Waits once for the body to begin: 0 or the wait's error code; *started is
// false when nothing came within the time-out or the peer closed.
int32_t WaitForBody(BUFFERED_READER* reader, int32_t timeoutSeconds, bool* started);

// The receive loop after WaitForBody: stops at the announced length, at the
// limit (0 for none), or when nothing more comes.
int32_t ReceiveBodyInto(BUFFERED_READER* reader, int32_t timeoutSeconds, int32_t length,
                        int32_t limit, BODY_SINK* sink);

// The body as a text of at most capacity - 1 bytes, terminated after the
// bytes received.
int32_t ReceiveBodyToBuffer(BUFFERED_READER* reader, int32_t timeoutSeconds, int32_t length,
                            char* buffer, int32_t capacity);

// 0, or -1 when a wait runs out or a socket call fails.
int32_t DrainResponseBody(BUFFERED_READER* reader, int32_t length, int32_t timeoutSeconds);
