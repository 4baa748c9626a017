/*
 * Runs the socket exports against a scripted peer on the loopback address, which sends, pauses and
 * closes in a set order. Each socket test opens a connection to the peer's port, reads or writes
 * through the exports and compares both the code and the buffer. The date conversions are checked
 * at the end without a connection.
 */
#include <gtest/gtest.h>

#include <string>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"

namespace {

using PEER = LOOPBACK_PEER;

// The test framework builds a new fixture for each test, so winsock_ exists before the body runs
// and outlives the peer and the other locals in it.
class Tcp : public ::testing::Test {
    WINSOCK_SESSION winsock_;
};

TEST_F(Tcp, LineSplitAcrossSendsAndLocalAddress) {
    // The pause splits the line between two sends, so the reader has to join "220 re" and "ady"
    // instead of returning the first piece.
    PEER peer({{PEER::Send("220 re"), PEER::Pause(200), PEER::Send("ady\r\n"), PEER::Pause(300),
                PEER::Close()}});
    SOCKET s = INVALID_SOCKET;
    ASSERT_EQ(Netvane_OpenConnection("127.0.0.1", peer.port(), &s), 0);
    char address[32];
    EXPECT_EQ(Netvane_GetLocalAddress(s, address, sizeof address), 0);
    EXPECT_STREQ(address, "127.0.0.1");
    char line[64];
    EXPECT_EQ(Netvane_ReceiveLine(s, line, sizeof line, 3), 0);
    EXPECT_STREQ(line, "220 ready\r\n");
    // After the peer's close the next read ends at once with nothing.
    EXPECT_EQ(Netvane_ReceiveLine(s, line, sizeof line, 3), 0);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(Netvane_CloseConnection(s), 0);
}

TEST_F(Tcp, SilentPeerEndsReadsAtTheTimeOut) {
    // The pause must outlast the one-second time-out of the first read; otherwise the close, not
    // the time-out, would end it.
    PEER peer({{PEER::Pause(1500), PEER::Close()}});
    SOCKET s = INVALID_SOCKET;
    ASSERT_EQ(Netvane_OpenConnection("127.0.0.1", peer.port(), &s), 0);
    // The "x" shows that a read without data clears the buffer.
    char buffer[16] = "x";
    EXPECT_EQ(Netvane_ReceiveLine(s, buffer, sizeof buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Netvane_ReceiveBytes(s, buffer, sizeof buffer, 0), 0);
    EXPECT_STREQ(buffer, "");
    Netvane_CloseConnection(s);
}

TEST_F(Tcp, SendAndReceiveBytesRoundTrip) {
    PEER peer({{PEER::ReadRequest(), PEER::Send("pong"), PEER::Close()}});
    SOCKET s = INVALID_SOCKET;
    ASSERT_EQ(Netvane_OpenConnection("127.0.0.1", peer.port(), &s), 0);
    EXPECT_EQ(Netvane_SendString(s, "PING\r\n\r\n"), 0);
    char buffer[16];
    EXPECT_EQ(Netvane_ReceiveBytes(s, buffer, sizeof buffer, 3), 0);
    EXPECT_STREQ(buffer, "pong");
    EXPECT_EQ(peer.received(0), "PING\r\n\r\n");
    Netvane_CloseConnection(s);
}

TEST_F(Tcp, RefusedConnectionLeavesNoSocket) {
    int port;
    {
        // The peer lives only in this block. Its port was in use a moment ago and has no listener
        // when the connection is tried.
        PEER gone({});
        port = gone.port();
    }
    // A value other than INVALID_SOCKET, so the last check proves that the failed call overwrote
    // it.
    SOCKET s = 1234;
    EXPECT_EQ(Netvane_OpenConnection("127.0.0.1", port, &s), WSAECONNREFUSED);
    EXPECT_EQ(s, INVALID_SOCKET);
}

TEST_F(Tcp, HeaderExportReadsFromTheSocket) {
    // The cut falls inside the name "Location", so the header reader must carry a partial line
    // over to the next receive.
    PEER peer({{PEER::Send("HTTP/1.1 301 Moved\r\nLoca"), PEER::Pause(100),
                PEER::Send("tion: /n\r\nConnection: Keep-Alive\r\n\r\n"), PEER::Close()}});
    SOCKET s = INVALID_SOCKET;
    ASSERT_EQ(Netvane_OpenConnection("127.0.0.1", peer.port(), &s), 0);
    NETVANE_HTTP_HEADER header;
    EXPECT_EQ(Netvane_ReceiveHttpHeader(s, 3, &header), 0);
    EXPECT_EQ(header.Status, 301);
    EXPECT_STREQ(header.Location, "/n");
    EXPECT_EQ(header.Close, 0);
    Netvane_CloseConnection(s);
}

TEST(HttpDates, SystemAndFileTime) {
    SYSTEMTIME st;
    EXPECT_EQ(Netvane_HttpDateToSystemTime("Sun, 06 Nov 1994 08:49:37 GMT", &st), 0);
    // SYSTEMTIME counts the days of the week from Sunday as 0.
    EXPECT_EQ(st.wDayOfWeek, 0);
    EXPECT_EQ(st.wDay, 6);
    EXPECT_EQ(st.wMonth, 11);
    EXPECT_EQ(st.wYear, 1994);
    EXPECT_EQ(st.wHour, 8);
    FILETIME ft;
    ASSERT_EQ(Netvane_HttpDateToFileTime("Sun, 06 Nov 1994 08:49:37 GMT", &ft), 0);
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    // 784111777 seconds after 1970, in 100 ns steps after 1601.
    EXPECT_EQ(value.QuadPart, (784111777ULL + 11644473600ULL) * 10000000ULL);
    // The form with a two-digit year is refused. ft still holds the earlier result, so the zeros
    // below show that a failure clears it.
    EXPECT_EQ(Netvane_HttpDateToFileTime("Sunday, 06-Nov-94 08:49:37 GMT", &ft), -1);
    EXPECT_EQ(ft.dwLowDateTime, 0u);
    EXPECT_EQ(ft.dwHighDateTime, 0u);
}

}  // namespace
