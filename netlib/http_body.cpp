/*
 * Moves a response body out of a buffered reader into a sink, into the caller's text buffer, or
 * nowhere. The receive loop asks the sink for room, cuts the request to what the length and the
 * limit still allow, reads straight into that room and commits what came. The buffer form waits
 * for the body to begin and then runs this loop; draining has its own.
 */
#include "netlib/http_body.h"

#include <cstring>

namespace {

constexpr int32_t kDrainPiece = 16384;

// The caller's buffer itself is the room, so a body is received into it
// without a copy.
class BUFFER_SINK : public BODY_SINK {
public:
    BUFFER_SINK(char* buffer, int32_t capacity) : buffer_(buffer), capacity_(capacity) {}
    char* Room(int32_t* length) override {
        *length = capacity_ - stored_;
        return buffer_ + stored_;
    }
    int32_t Commit(int32_t length) override {
        stored_ += length;
        return 0;
    }
    int32_t stored() const { return stored_; }

private:
    char* buffer_;
    int32_t capacity_;
    int32_t stored_ = 0;
};

int32_t Smallest(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

int32_t WaitForBody(BUFFERED_READER* reader, int32_t timeoutSeconds, bool* started) {
    READ_END end = READ_END::kQuiet;
    int32_t code = reader->Await(timeoutSeconds, &end);
    *started = code == 0 && end == READ_END::kData;
    return code;
}

int32_t ReceiveBodyInto(BUFFERED_READER* reader, int32_t timeoutSeconds, int32_t length,
                        int32_t limit, BODY_SINK* sink) {
    int32_t stored = 0;
    for (;;) {
        // Tested before the read: on a connection that stays open, one more read after the last
        // byte would wait out the time-out.
        if (length > 0 && stored >= length) return 0;
        if (limit > 0 && stored >= limit) return 0;
        int32_t want = 0;
        char* room = sink->Room(&want);
        // Never past a stop, so what follows the body stays unread.
        if (length > 0) want = Smallest(want, length - stored);
        if (limit > 0) want = Smallest(want, limit - stored);
        int32_t received = 0;
        int32_t code = reader->Read(room, want, timeoutSeconds, &received);
        if (code != 0) return code;
        // A close and a silence both arrive as code 0 without bytes, and both end the body.
        if (received <= 0) return 0;
        code = sink->Commit(received);
        if (code != 0) return code;
        stored += received;
    }
}

int32_t ReceiveBodyToBuffer(BUFFERED_READER* reader, int32_t timeoutSeconds, int32_t length,
                            char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    // Set before the wait, so the early return below leaves an empty text.
    buffer[0] = '\0';
    bool started = false;
    int32_t code = WaitForBody(reader, timeoutSeconds, &started);
    // A capacity of 1 must stop here: its limit would be 0, which the loop takes for no limit.
    if (code != 0 || !started || capacity < 2) return code;
    BUFFER_SINK sink(buffer, capacity - 1);
    code = ReceiveBodyInto(reader, timeoutSeconds, length, capacity - 1, &sink);
    buffer[sink.stored()] = '\0';
    return code;
}

int32_t DrainResponseBody(BUFFERED_READER* reader, int32_t length, int32_t timeoutSeconds) {
    char scratch[kDrainPiece];
    // A length of 0 or less reads nothing, so a body of unannounced length is not drained.
    while (length > 0) {
        int32_t received = 0;
        READ_END end = READ_END::kData;
        if (reader->Read(scratch, Smallest(length, kDrainPiece), timeoutSeconds, &received, &end) != 0)
            return -1;
        if (end == READ_END::kQuiet) return -1;
        if (end == READ_END::kClosed) return 0;
        length -= received;
    }
    return 0;
}
