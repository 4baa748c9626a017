// The one buffered reader of a connection: it takes what the peer sent in
// blocks, hands it out as lines or as raw bytes, and keeps whatever was not
// asked for yet (the body behind a header, the next reply behind a line) for
// the next read. One reader per connection, used for every read of it.
//
// It needs only a NET_STREAM, so every protocol (HTTP, SMTP, POP3) and every
// module that speaks one builds these two files as they are.
#pragma once

#include <cstdint>
#include <memory>

#include "netlib/net_stream.h"

// Why a read ended without failing.
enum class READ_END {
    kLineFeed,  // the line ends with its line feed
    kFull,      // the line filled the caller's capacity; the rest stays
    kData,      // a raw read took bytes
    kQuiet,     // nothing (more) arrived within the wait
    kClosed,    // the peer closed the connection
};

// A read that stops at a deadline still going on after it (the peer kept
// sending, but too slowly): the platform's code for a timed-out connection.
constexpr int32_t kReadTimedOut = 10060;
// Bytes beyond a read's byte budget: the platform's code for a message too
// long for its buffer.
constexpr int32_t kReadTooLong = 10040;

// Milliseconds on a monotonic clock; a seam for tests that let time pass.
class READER_CLOCK {
public:
    virtual ~READER_CLOCK() = default;
    virtual int64_t NowMilliseconds() const = 0;
};

// The process's monotonic clock.
const READER_CLOCK* SteadyReaderClock();

// One deadline and one byte budget shared by several reads, such as all the
// lines of one response header.
class READ_LIMIT {
public:
    READ_LIMIT(int32_t seconds, int32_t byteBudget, const READER_CLOCK* clock = SteadyReaderClock());
    bool Passed() const;
    // Whole seconds to the deadline, rounded up; 0 once it has passed.
    int32_t SecondsLeft() const;
    int32_t bytesLeft() const { return bytesLeft_; }
    void Spend(int32_t bytes) { bytesLeft_ -= bytes; }

private:
    const READER_CLOCK* clock_;
    int64_t deadline_;
    int32_t bytesLeft_;
};

class BUFFERED_READER {
public:
    static constexpr int32_t kDefaultBlock = 65536;
    static constexpr int32_t kSmallestBlock = 16384;

    // The block is the most one receive takes (kSmallestBlock at least,
    // unless exactly 1: a reader of single bytes never takes anything
    // behind a line feed from a connection that others read after it).
    explicit BUFFERED_READER(NET_STREAM* stream, int32_t blockSize = kDefaultBlock);
    BUFFERED_READER(const BUFFERED_READER&) = delete;
    BUFFERED_READER& operator=(const BUFFERED_READER&) = delete;

    NET_STREAM* stream() const { return stream_; }
    // Bytes received and not yet handed out.
    int32_t buffered() const { return end_ - start_; }

    // One line up to and including its line feed, or capacity - 1 bytes, or
    // what came before a wait of timeoutSeconds ran out or the peer closed.
    // Each wait has the whole time-out. The line is NUL-terminated; *length
    // (optional) counts its bytes, NULs included. Answers 0 or the stream's
    // error code.
    int32_t ReadLine(char* line, int32_t capacity, int32_t timeoutSeconds, int32_t* length = nullptr,
                     READ_END* end = nullptr);

    // The same within a limit: every wait ends at the limit's deadline, and
    // the line's bytes are spent from its budget. Answers kReadTooLong when
    // the budget runs out before the line ends, kReadTimedOut when more is
    // needed after the deadline; a wait that runs out with nothing new ends
    // the line with kQuiet and 0, as in ReadLine.
    int32_t ReadLineWithin(READ_LIMIT* limit, char* line, int32_t capacity, int32_t* length = nullptr,
                           READ_END* end = nullptr);

    // Raw bytes, at most length: what is buffered first; with nothing
    // buffered, one receive within timeoutSeconds straight into the
    // caller's memory. *received is 0 with kQuiet or kClosed.
    int32_t Read(char* data, int32_t length, int32_t timeoutSeconds, int32_t* received,
                 READ_END* end = nullptr);

    // Only what is buffered, at most length; never waits.
    int32_t TakeBuffered(char* data, int32_t length);

    // kData at once when bytes are buffered; otherwise one block received
    // within timeoutSeconds (kData, kQuiet or kClosed).
    int32_t Await(int32_t timeoutSeconds, READ_END* end);

private:
    // Receives one block behind what is buffered, within seconds.
    int32_t Fill(int32_t seconds, READ_END* end);
    // Moves bytes up to a line feed (or up to room) into the line; true when
    // the line ended with its line feed.
    bool TakeLinePart(char* line, int32_t room, int32_t* stored);
    int32_t ReadLineCore(READ_LIMIT* limit, int32_t timeoutSeconds, char* line, int32_t capacity,
                         int32_t* length, READ_END* end);

    NET_STREAM* stream_;
    std::unique_ptr<char[]> block_;
    int32_t capacity_;
    int32_t start_ = 0;
    int32_t end_ = 0;
};
