/*
 * Builds whole-text sends and bounded receives on the single calls of a NET_STREAM. Stream errors
 * are passed on unchanged, and 0 means no error, even when a receive got nothing. The receivers
 * clear the buffer first and fill at most capacity - 1 bytes, so the text stays zero-terminated.
 */
#include "netlib/stream_io.h"

#include <cstring>

namespace {

constexpr int32_t kSendPiece = 65534;

}  // namespace

int32_t SendBytes(NET_STREAM* stream, const char* data, int32_t length) {
    int32_t done = 0;
    while (done < length) {
        // 70000 bytes go out as 65534 and then 4466. After a partial send the next piece starts at
        // the first byte not taken.
        int32_t piece = length - done < kSendPiece ? length - done : kSendPiece;
        int32_t sent = 0;
        int32_t code = stream->Send(data + done, piece, &sent);
        if (code != 0) return code;
        if (sent <= 0) return -1;  // a blocking send that takes nothing and reports nothing
        done += sent;
    }
    return 0;
}

int32_t SendText(NET_STREAM* stream, const char* text) {
    if (text == nullptr) return 0;
    return SendBytes(stream, text, static_cast<int32_t>(strlen(text)));
}

int32_t ReceiveLine(NET_STREAM* stream, char* buffer, int32_t capacity, int32_t timeoutSeconds) {
    if (buffer == nullptr || capacity < 1) return 0;
    memset(buffer, 0, static_cast<size_t>(capacity));
    int32_t stored = 0;
    for (;;) {
        // Also ends a call with capacity 1 before any wait, leaving an empty string.
        if (stored >= capacity - 1) return 0;
        bool readable = false;
        // The time-out starts anew for each burst, so a slow line may take longer than
        // timeoutSeconds in total.
        int32_t code = stream->WaitReadable(timeoutSeconds, &readable);
        if (code != 0) return code;
        int32_t pending = 0;
        if (readable) {
            code = stream->PendingCount(&pending);
            if (code != 0) return code;
        }
        // Covers both a time-out and a closed peer, which is readable with nothing pending.
        if (pending <= 0) return 0;
        // One byte per receive, so that nothing behind the line feed is taken
        // from the next reply.
        for (; pending > 0; --pending) {
            int32_t received = 0;
            code = stream->Receive(buffer + stored, 1, &received);
            if (code != 0) return code;
            if (received != 1) return 0;
            char c = buffer[stored++];
            if (c == '\n' || stored >= capacity - 1) return 0;
        }
    }
}

int32_t ReceiveBytes(NET_STREAM* stream, char* buffer, int32_t capacity, int32_t timeoutSeconds) {
    if (buffer == nullptr || capacity < 1) return 0;
    memset(buffer, 0, static_cast<size_t>(capacity));
    bool readable = false;
    int32_t code = stream->WaitReadable(timeoutSeconds, &readable);
    // With capacity 1 the wait still happens, but there is no room for a byte beside the
    // terminator.
    if (code != 0 || !readable || capacity < 2) return code;
    int32_t received = 0;
    return stream->Receive(buffer, capacity - 1, &received);
}
