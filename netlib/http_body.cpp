#include "netlib/http_body.h"

#include <cstring>

namespace {

constexpr int32_t kReceivePiece = 65536;
constexpr int32_t kDrainPiece = 1024;

class BUFFER_SINK : public BODY_SINK {
public:
    explicit BUFFER_SINK(char* buffer) : buffer_(buffer) {}
    int32_t Write(const char* data, int32_t length) override {
        memcpy(buffer_ + stored_, data, static_cast<size_t>(length));
        stored_ += length;
        return 0;
    }
    int32_t stored() const { return stored_; }

private:
    char* buffer_;
    int32_t stored_ = 0;
};

int32_t Smallest(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

int32_t WaitForBody(NET_STREAM* stream, int32_t timeoutSeconds, bool* readable) {
    *readable = false;
    return stream->WaitReadable(timeoutSeconds, readable);
}

int32_t ReceiveBodyInto(NET_STREAM* stream, int32_t timeoutSeconds, int32_t length,
                        int32_t limit, bool readable, BODY_SINK* sink) {
    int32_t stored = 0;
    char piece[kReceivePiece];
    for (bool waited = true;; waited = false) {
        if (length > 0 && stored >= length) return 0;
        if (limit > 0 && stored >= limit) return 0;
        if (!waited) {
            int32_t code = stream->WaitReadable(timeoutSeconds, &readable);
            if (code != 0) return code;
        }
        if (!readable) return 0;
        int32_t pending = 0;
        int32_t code = stream->PendingCount(&pending);
        if (code != 0) return code;
        if (pending <= 0) return 0;
        // What is pending is taken in one receive, never past a stop.
        int32_t want = Smallest(pending, kReceivePiece);
        if (length > 0) want = Smallest(want, length - stored);
        if (limit > 0) want = Smallest(want, limit - stored);
        int32_t received = 0;
        code = stream->Receive(piece, want, &received);
        if (code != 0) return code;
        if (received <= 0) return 0;
        code = sink->Write(piece, received);
        if (code != 0) return code;
        stored += received;
    }
}

int32_t ReceiveBodyToBuffer(NET_STREAM* stream, int32_t timeoutSeconds, int32_t length,
                            char* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    buffer[0] = '\0';
    bool readable = false;
    int32_t code = WaitForBody(stream, timeoutSeconds, &readable);
    if (code != 0) return code;
    if (capacity < 2) return 0;
    BUFFER_SINK sink(buffer);
    code = ReceiveBodyInto(stream, timeoutSeconds, length, capacity - 1, readable, &sink);
    buffer[sink.stored()] = '\0';
    return code;
}

int32_t DrainResponseBody(NET_STREAM* stream, int32_t length, int32_t timeoutSeconds) {
    char scratch[kDrainPiece];
    while (length > 0) {
        bool readable = false;
        if (stream->WaitReadable(timeoutSeconds, &readable) != 0 || !readable) return -1;
        int32_t pending = 0;
        if (stream->PendingCount(&pending) != 0) return -1;
        if (pending <= 0) return 0;
        int32_t want = Smallest(Smallest(pending, kDrainPiece), length);
        int32_t received = 0;
        if (stream->Receive(scratch, want, &received) != 0 || received <= 0) return -1;
        length -= received;
    }
    return 0;
}
