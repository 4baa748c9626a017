/*
 * Turns blocks received from a stream into lines and raw bytes through one buffer, whose unread
 * part lies between start_ and end_. A line read alternates between TakeLinePart, which empties
 * that part into the caller's line, and Fill, which receives the next block once it is empty. Raw
 * reads drain the same buffer first, so bytes that arrived behind a line keep their order. A
 * READ_LIMIT carries its deadline and its remaining bytes from one line read to the next.
 */
#include "netlib/buffered_reader.h"

#include <chrono>
#include <cstring>

namespace {

class STEADY_CLOCK : public READER_CLOCK {
public:
    int64_t NowMilliseconds() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

int32_t Smallest(int32_t a, int32_t b) { return a < b ? a : b; }

void SetEnd(READ_END* end, READ_END value) {
    if (end != nullptr) *end = value;
}

}  // namespace

const READER_CLOCK* SteadyReaderClock() {
    static const STEADY_CLOCK clock;
    return &clock;
}

// Negative seconds and budgets count as 0. Widening to 64 bits before the multiplication keeps
// large second counts from overflowing.
READ_LIMIT::READ_LIMIT(int32_t seconds, int32_t byteBudget, const READER_CLOCK* clock)
    : clock_(clock),
      deadline_(clock->NowMilliseconds() + static_cast<int64_t>(seconds > 0 ? seconds : 0) * 1000),
      bytesLeft_(byteBudget > 0 ? byteBudget : 0) {}

bool READ_LIMIT::Passed() const { return clock_->NowMilliseconds() >= deadline_; }

int32_t READ_LIMIT::SecondsLeft() const {
    const int64_t left = deadline_ - clock_->NowMilliseconds();
    if (left <= 0) return 0;
    // Rounds up so that time remaining does not become a wait of 0: 1 ms gives 1000 / 1000 = 1,
    // and 2500 ms gives 3. A wait can therefore outlast the deadline by up to 999 ms.
    return static_cast<int32_t>((left + 999) / 1000);
}

BUFFERED_READER::BUFFERED_READER(NET_STREAM* stream, int32_t blockSize)
    : stream_(stream),
      capacity_(blockSize == 1 ? 1 : (blockSize < kSmallestBlock ? kSmallestBlock : blockSize)) {
    block_.reset(new char[static_cast<size_t>(capacity_)]);
}

int32_t BUFFERED_READER::Fill(int32_t seconds, READ_END* end) {
    if (start_ > 0) {
        memmove(block_.get(), block_.get() + start_, static_cast<size_t>(end_ - start_));
        end_ -= start_;
        start_ = 0;
    }
    int32_t received = 0;
    bool quiet = false;
    int32_t code = stream_->ReceiveWithin(block_.get() + end_, capacity_ - end_, seconds, &received, &quiet);
    // An error leaves *end as it was, so the code has to be looked at before the end value.
    if (code != 0) return code;
    // Tested before the byte count, because a wait that ran out with 0 bytes would otherwise pass
    // for a close.
    if (quiet) {
        *end = READ_END::kQuiet;
        return 0;
    }
    if (received <= 0) {
        *end = READ_END::kClosed;
        return 0;
    }
    end_ += received;
    *end = READ_END::kData;
    return 0;
}

bool BUFFERED_READER::TakeLinePart(char* line, int32_t room, int32_t* stored) {
    const int32_t available = Smallest(buffered(), room);
    const char* from = block_.get() + start_;
    // The search stops at room: with "next\n" buffered and room for 4, "next" is taken, the line
    // feed stays and the answer is false.
    const void* feed = memchr(from, '\n', static_cast<size_t>(available));
    const int32_t take =
        feed != nullptr ? static_cast<int32_t>(static_cast<const char*>(feed) - from) + 1 : available;
    memcpy(line + *stored, from, static_cast<size_t>(take));
    *stored += take;
    start_ += take;
    return feed != nullptr;
}

int32_t BUFFERED_READER::ReadLineCore(READ_LIMIT* limit, int32_t timeoutSeconds, char* line,
                                      int32_t capacity, int32_t* length, READ_END* end) {
    int32_t stored = 0;
    if (length != nullptr) *length = 0;
    // There is no room even for the NUL, so the line is not touched.
    if (line == nullptr || capacity < 1) {
        SetEnd(end, READ_END::kFull);
        return 0;
    }
    line[0] = '\0';
    int32_t code = 0;
    READ_END how = READ_END::kFull;
    for (;;) {
        // One byte is held back for the NUL, so a capacity of 1 ends as kFull with an empty line.
        int32_t room = capacity - 1 - stored;
        if (room <= 0) {
            how = READ_END::kFull;
            break;
        }
        if (limit != nullptr) {
            // Checked before more bytes are taken, so a line whose line feed is the last byte of
            // the budget still succeeds; the next read fails even with bytes buffered.
            if (limit->bytesLeft() <= 0) {
                code = kReadTooLong;
                break;
            }
            room = Smallest(room, limit->bytesLeft());
        }
        const int32_t before = stored;
        const bool ended = TakeLinePart(line, room, &stored);
        // Bytes are spent when they enter the line, not when they are received, so a body that
        // came in the same block costs nothing here.
        if (limit != nullptr) limit->Spend(stored - before);
        if (ended) {
            how = READ_END::kLineFeed;
            break;
        }
        if (buffered() > 0) continue;  // room or budget decides above
        int32_t seconds = timeoutSeconds;
        if (limit != nullptr) {
            // Reached only with an empty buffer, so lines that have already arrived are still
            // handed out after the deadline.
            if (limit->Passed()) {
                code = kReadTimedOut;
                break;
            }
            seconds = limit->SecondsLeft();
        }
        code = Fill(seconds, &how);
        if (code != 0 || how != READ_END::kData) break;
    }
    // Every exit from the loop passes here, so a part received before an error, a quiet wait or a
    // close is terminated and counted too.
    line[stored] = '\0';
    if (length != nullptr) *length = stored;
    SetEnd(end, how);
    return code;
}

int32_t BUFFERED_READER::ReadLine(char* line, int32_t capacity, int32_t timeoutSeconds,
                                  int32_t* length, READ_END* end) {
    return ReadLineCore(nullptr, timeoutSeconds, line, capacity, length, end);
}

int32_t BUFFERED_READER::ReadLineWithin(READ_LIMIT* limit, char* line, int32_t capacity,
                                        int32_t* length, READ_END* end) {
    return ReadLineCore(limit, 0, line, capacity, length, end);
}

int32_t BUFFERED_READER::TakeBuffered(char* data, int32_t length) {
    const int32_t take = Smallest(buffered(), length > 0 ? length : 0);
    memcpy(data, block_.get() + start_, static_cast<size_t>(take));
    start_ += take;
    return take;
}

int32_t BUFFERED_READER::Await(int32_t timeoutSeconds, READ_END* end) {
    READ_END how = READ_END::kData;
    int32_t code = buffered() > 0 ? 0 : Fill(timeoutSeconds, &how);
    SetEnd(end, how);
    return code;
}

int32_t BUFFERED_READER::Read(char* data, int32_t length, int32_t timeoutSeconds,
                              int32_t* received, READ_END* end) {
    *received = 0;
    SetEnd(end, READ_END::kData);
    if (data == nullptr || length <= 0) return 0;
    // Answers with fewer bytes than asked for rather than waiting for the rest.
    if (buffered() > 0) {
        *received = TakeBuffered(data, length);
        return 0;
    }
    int32_t got = 0;
    bool quiet = false;
    int32_t code = stream_->ReceiveWithin(data, length, timeoutSeconds, &got, &quiet);
    if (code != 0) return code;
    if (quiet) {
        SetEnd(end, READ_END::kQuiet);
        return 0;
    }
    if (got <= 0) {
        SetEnd(end, READ_END::kClosed);
        return 0;
    }
    *received = got;
    return 0;
}
