#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"
#include "netlib/socket_stream_win32.h"
#include "netlib/stream_io.h"

namespace {

// A connection of the library's own, switched to receive first, and the
// peer's end of it, both closed at the end.
class ReceiveFirstStream : public ::testing::Test {
protected:
    static constexpr int32_t kSendSeconds = 2;

    void SetUp() override {
        int port = 0;
        listener_ = BindLoopback(&port);
        ASSERT_NE(port, 0);
        listen(listener_, 1);
        ASSERT_EQ(Netvane_OpenConnection("127.0.0.1", port, &mine_), 0);
        peer_ = accept(listener_, nullptr, nullptr);
        ASSERT_NE(peer_, INVALID_SOCKET);
        stream_.reset(new SOCKET_STREAM(mine_));
        stream_->ReceiveFirst(kSendSeconds);
    }
    void TearDown() override {
        stream_.reset();
        if (mine_ != INVALID_SOCKET) Netvane_CloseConnection(mine_);
        if (peer_ != INVALID_SOCKET) closesocket(peer_);
        closesocket(listener_);
    }
    void ClosePeer() {
        closesocket(peer_);
        peer_ = INVALID_SOCKET;
    }

    WINSOCK_SESSION winsock_;
    SOCKET listener_ = INVALID_SOCKET;
    SOCKET mine_ = INVALID_SOCKET;
    SOCKET peer_ = INVALID_SOCKET;
    std::unique_ptr<SOCKET_STREAM> stream_;
};

TEST_F(ReceiveFirstStream, ReceiveEndsAtOnceWithBytesOrCloseAndAtTheTimeOutWhenQuiet) {
    using Clock = std::chrono::steady_clock;
    char buffer[64];
    int32_t received = -1;
    bool quiet = true;

    send(peer_, "ready", 5, 0);
    // Gives the bytes time to arrive, so the receive finds them on its first try.
    Sleep(100);
    EXPECT_EQ(stream_->ReceiveWithin(buffer, sizeof buffer, 5, &received, &quiet), 0);
    EXPECT_FALSE(quiet);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(received)), "ready");

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(stream_->ReceiveWithin(buffer, sizeof buffer, 1, &received, &quiet), 0);
    const Clock::duration took = Clock::now() - start;
    EXPECT_TRUE(quiet);
    EXPECT_EQ(received, 0);
    // The lower bound sits a little under the one-second time-out to allow for coarse clock ticks.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(2));

    // A close also gives 0 bytes, but quiet stays false; that flag is what tells it from the
    // time-out above.
    ClosePeer();
    EXPECT_EQ(stream_->ReceiveWithin(buffer, sizeof buffer, 5, &received, &quiet), 0);
    EXPECT_FALSE(quiet);
    EXPECT_EQ(received, 0);
}

// More than the socket buffers hold: the sends must wait for room as a
// blocking send does, not fail, while the peer starts reading late.
TEST_F(ReceiveFirstStream, LargeSendWaitsForRoomAndDeliversEveryByte) {
    std::string data(24 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide a 65536-byte block: the next
    // block starts 25 values further on. A lost or swapped block therefore shows in the
    // comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
    int32_t code = -1;
    std::thread sender([&] {
        code = SendBytes(stream_.get(), data.data(), static_cast<int32_t>(data.size()));
        shutdown(mine_, SD_SEND);  // a failed send ends the peer's reading too
    });
    // The peer reads nothing for half a second, so the sender fills the buffers and has to wait
    // for room.
    Sleep(500);
    std::string got;
    std::string piece(65536, '\0');
    while (got.size() < data.size()) {
        int n = recv(peer_, &piece[0], static_cast<int>(piece.size()), 0);
        if (n <= 0) break;
        got.append(piece, 0, static_cast<size_t>(n));
    }
    // The join must come before code is read, as the sender thread writes it.
    sender.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
}

// A peer that takes nothing: the send gives up once no room came within its
// limit, instead of waiting for room for ever.
TEST_F(ReceiveFirstStream, SendThatFindsNoRoomFailsAtItsLimit) {
    using Clock = std::chrono::steady_clock;
    std::string data(24 * 1024 * 1024, 'x');
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(SendBytes(stream_.get(), data.data(), static_cast<int32_t>(data.size())), WSAETIMEDOUT);
    const Clock::duration took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(kSendSeconds) - std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::seconds(kSendSeconds + 2));
}

}  // namespace
