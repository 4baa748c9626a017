// A connection for tests: the peer's bytes are queued in advance and what the
// code under test sends is recorded. When the queue runs dry the peer goes
// quiet (a wait answers "not readable"), or, once closed, reads as closed.
#pragma once

#include <algorithm>
#include <string>

#include "netlib/net_stream.h"

class SCRIPTED_STREAM : public NET_STREAM {
public:
    explicit SCRIPTED_STREAM(std::string incoming = "", bool closeAtEnd = false)
        : incoming_(std::move(incoming)), closeAtEnd_(closeAtEnd) {}

    int32_t WaitReadable(int32_t, bool* readable) override {
        *readable = at_ < incoming_.size() || closeAtEnd_;
        return 0;
    }
    int32_t PendingCount(int32_t* count) override {
        *count = static_cast<int32_t>(incoming_.size() - at_);
        return 0;
    }
    int32_t Receive(char* buffer, int32_t length, int32_t* received) override {
        size_t n = std::min(static_cast<size_t>(length), incoming_.size() - at_);
        incoming_.copy(buffer, n, at_);
        at_ += n;
        *received = static_cast<int32_t>(n);
        return 0;
    }
    int32_t Send(const char* data, int32_t length, int32_t* sent) override {
        if (sendFailure_ && sent_.size() >= failAfter_) return sendFailure_;
        sent_.append(data, static_cast<size_t>(length));
        *sent = length;
        return 0;
    }

    // Sends fail with code once this many bytes have gone out.
    void FailSendsAfter(size_t bytes, int32_t code) {
        failAfter_ = bytes;
        sendFailure_ = code;
    }
    const std::string& sent() const { return sent_; }
    size_t unread() const { return incoming_.size() - at_; }

private:
    std::string incoming_;
    bool closeAtEnd_;
    size_t at_ = 0;
    std::string sent_;
    size_t failAfter_ = 0;
    int32_t sendFailure_ = 0;
};
