// A scripted peer on a clock of its own that moves only when the peer is
// waited for: each wait lets a fixed time pass, as a peer that sends one
// burst per interval would. Deadlines are then tested without real waits.
#pragma once

#include <cstdint>
#include <vector>

#include "netlib/buffered_reader.h"
#include "netlib/scripted_stream.h"

class MANUAL_CLOCK : public READER_CLOCK {
public:
    int64_t NowMilliseconds() const override { return now; }
    int64_t now = 1000000;
};

class PACED_STREAM : public SCRIPTED_STREAM {
public:
    PACED_STREAM(MANUAL_CLOCK* clock, int64_t stepMilliseconds) : clock_(clock), step_(stepMilliseconds) {}
    int32_t WaitReadable(int32_t seconds, bool* readable) override {
        waitedSeconds.push_back(seconds);
        clock_->now += step_;
        return SCRIPTED_STREAM::WaitReadable(seconds, readable);
    }
    std::vector<int32_t> waitedSeconds;

private:
    MANUAL_CLOCK* clock_;
    int64_t step_;
};
