// The few socket operations that the protocol code needs, so that lines,
// headers and bodies are read the same way from a Winsock connection and
// from a scripted peer in a test. Every operation answers 0 or the
// platform's error code of the failed call.
#pragma once

#include <cstdint>

class NET_STREAM {
public:
    virtual ~NET_STREAM() = default;
    // One readiness wait for reading, at most the given seconds.
    virtual int32_t WaitReadable(int32_t seconds, bool* readable) = 0;
    // Bytes that can be received now without blocking; 0 after a readable
    // wait means the peer has closed.
    virtual int32_t PendingCount(int32_t* count) = 0;
    virtual int32_t Receive(char* buffer, int32_t length, int32_t* received) = 0;
    // May take fewer bytes than offered; *sent says how many.
    virtual int32_t Send(const char* data, int32_t length, int32_t* sent) = 0;

    // One receive of whatever arrives within the given seconds: *quiet when
    // nothing did, otherwise *received bytes (0: the peer has closed). This
    // form waits first; a stream that can try a receive without blocking
    // waits only when nothing is there yet.
    virtual int32_t ReceiveWithin(char* buffer, int32_t length, int32_t seconds,
                                  int32_t* received, bool* quiet) {
        *received = 0;
        *quiet = false;
        bool readable = false;
        int32_t code = WaitReadable(seconds, &readable);
        if (code != 0) return code;
        if (!readable) {
            *quiet = true;
            return 0;
        }
        return Receive(buffer, length, received);
    }
};
