// A scripted peer whose connection breaks once a number of bytes went out.
#pragma once

#include "netlib/scripted_stream.h"

class FAILING_SEND_STREAM : public SCRIPTED_STREAM {
public:
    FAILING_SEND_STREAM(size_t after, int32_t code) : after_(after), code_(code) {}
    int32_t Send(const char* data, int32_t length, int32_t* sent) override {
        if (sent_ >= after_) return code_;
        sent_ += static_cast<size_t>(length);
        return SCRIPTED_STREAM::Send(data, length, sent);
    }

private:
    size_t after_;
    int32_t code_;
    size_t sent_ = 0;
};
