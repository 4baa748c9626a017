// A peer that follows a script, for tests and fuzzing of the protocol code:
// each step is a burst of bytes that arrives at once, a stall that lets one
// wait run out, a failure of the next call, or the peer's close. Past the
// end of the script the peer has closed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "netlib/net_stream.h"

class SCRIPTED_STREAM : public NET_STREAM {
public:
    enum class Kind { kBytes, kStall, kFail, kClose };
    struct STEP {
        Kind kind;
        std::string bytes;
        int32_t code;
    };

    SCRIPTED_STREAM& Bytes(const std::string& bytes) {
        script_.push_back({Kind::kBytes, bytes, 0});
        return *this;
    }
    SCRIPTED_STREAM& Stall() {
        script_.push_back({Kind::kStall, "", 0});
        return *this;
    }
    SCRIPTED_STREAM& Fail(int32_t code) {
        script_.push_back({Kind::kFail, "", code});
        return *this;
    }
    SCRIPTED_STREAM& Close() {
        script_.push_back({Kind::kClose, "", 0});
        return *this;
    }
    // Each send call takes at most this many bytes (0: all).
    void LimitSends(int32_t most) { sendLimit_ = most; }

    int32_t WaitReadable(int32_t, bool* readable) override {
        ++waits_;
        *readable = false;
        SkipEmpty();
        if (next_ >= script_.size()) {
            *readable = true;
            return 0;
        }
        STEP& step = script_[next_];
        if (step.kind == Kind::kStall) {
            ++next_;
            return 0;
        }
        if (step.kind == Kind::kFail) {
            ++next_;
            return step.code;
        }
        *readable = true;
        return 0;
    }
    int32_t PendingCount(int32_t* count) override {
        SkipEmpty();
        *count = next_ < script_.size() && script_[next_].kind == Kind::kBytes
                     ? static_cast<int32_t>(script_[next_].bytes.size() - offset_)
                     : 0;
        return 0;
    }
    int32_t Receive(char* buffer, int32_t length, int32_t* received) override {
        ++receives_;
        *received = 0;
        SkipEmpty();
        if (next_ >= script_.size() || script_[next_].kind != Kind::kBytes) return 0;
        const std::string& bytes = script_[next_].bytes;
        size_t take = bytes.size() - offset_;
        if (take > static_cast<size_t>(length)) take = static_cast<size_t>(length);
        memcpy(buffer, bytes.data() + offset_, take);
        offset_ += take;
        *received = static_cast<int32_t>(take);
        return 0;
    }
    int32_t Send(const char* data, int32_t length, int32_t* sent) override {
        int32_t take = sendLimit_ > 0 && length > sendLimit_ ? sendLimit_ : length;
        sendCalls_.push_back(length);
        sent_.append(data, static_cast<size_t>(take));
        *sent = take;
        return 0;
    }

    const std::string& sent() const { return sent_; }
    const std::vector<int32_t>& sendCalls() const { return sendCalls_; }
    int waits() const { return waits_; }
    int receives() const { return receives_; }
    // What the reader left unread of the current burst and the ones after it.
    std::string Unread() {
        std::string rest;
        for (size_t i = next_; i < script_.size(); ++i) {
            if (script_[i].kind == Kind::kBytes) rest += script_[i].bytes.substr(i == next_ ? offset_ : 0);
        }
        return rest;
    }

private:
    void SkipEmpty() {
        while (next_ < script_.size() && script_[next_].kind == Kind::kBytes &&
               offset_ >= script_[next_].bytes.size()) {
            ++next_;
            offset_ = 0;
        }
    }

    std::vector<STEP> script_;
    size_t next_ = 0;
    size_t offset_ = 0;
    int32_t sendLimit_ = 0;
    std::string sent_;
    std::vector<int32_t> sendCalls_;
    int waits_ = 0;
    int receives_ = 0;
};
