#include "actions/mail_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "actions/mail_test_support_win32.h"
#include "tests/support/test_support.h"

namespace {

using mailtest::PEER;

// Connects on construction and closes on destruction. A test that closes the socket itself must
// set it to kNoMailSocket, or it would be closed twice.
struct CONNECTED {
    explicit CONNECTED(const PEER& peer) : socket(TcpConnect("127.0.0.1", peer.port())) {}
    ~CONNECTED() {
        if (socket != kNoMailSocket) TcpCloseGracefully(socket);
    }
    MAIL_SOCKET socket;
};

TEST(MailSocket, ReadLineTakesOneLineAtATime) {
    WINSOCK_SESSION winsock;
    pooltest::ReportLog log;
    // Covers both ways a stream can cut lines: one line spread over three sends, then two lines in
    // a single send, of which the second has to wait for its own call.
    PEER peer({{PEER::Send("25"), PEER::Pause(100), PEER::Send("0 O"), PEER::Pause(100),
                PEER::Send("K\r\n"), PEER::Send("first\r\nsecond\r\n")}});
    CONNECTED c(peer);
    ASSERT_NE(c.socket, kNoMailSocket);
    char line[100];
    EXPECT_EQ(TcpReadLine(c.socket, line, sizeof line, 5), MailLineRead);
    EXPECT_STREQ(line, "250 OK\r\n");
    EXPECT_EQ(TcpReadLine(c.socket, line, sizeof line, 5), MailLineRead);
    EXPECT_STREQ(line, "first\r\n");
    EXPECT_EQ(TcpReadLine(c.socket, line, sizeof line, 5), MailLineRead);
    EXPECT_STREQ(line, "second\r\n");
    EXPECT_TRUE(mailtest::MessageKeys(log).empty());
}

TEST(MailSocket, LongLineFillsTheBufferAndGoesOnInTheNextCall) {
    WINSOCK_SESSION winsock;
    PEER peer({{PEER::Send("abcdefghij\r\n")}});
    CONNECTED c(peer);
    // Room for 4 characters and the terminator, so the 12 bytes come as 4, 4 and 4. The last call
    // fills the buffer as well, but its LF is seen before the full buffer and makes it
    // MailLineRead.
    char line[5];
    EXPECT_EQ(TcpReadLine(c.socket, line, sizeof line, 5), MailLineFull);
    EXPECT_STREQ(line, "abcd");
    EXPECT_EQ(TcpReadLine(c.socket, line, sizeof line, 5), MailLineFull);
    EXPECT_STREQ(line, "efgh");
    EXPECT_EQ(TcpReadLine(c.socket, line, sizeof line, 5), MailLineRead);
    EXPECT_STREQ(line, "ij\r\n");
}

TEST(MailSocket, CloseInMidLineAndSilence) {
    WINSOCK_SESSION winsock;
    struct CASE {
        PEER::SCRIPT script;
        const char* partial;
        bool timeoutReported;
    } cases[] = {
        {{PEER::Send("+OK hal"), PEER::Close()}, "+OK hal", false},
        {{PEER::Send("+OK hal"), PEER::Pause(2500)}, "+OK hal", true},
        // A pause shorter than the time-out is waited out, each pause anew.
        {{PEER::Send("+O"), PEER::Pause(700), PEER::Send("K"), PEER::Pause(700), PEER::Send("\r\n")},
         "+OK\r\n", false},
    };
    for (const CASE& c : cases) {
        pooltest::ReportLog log;
        PEER peer({c.script});
        CONNECTED connected(peer);
        char line[100];
        // The expected answer follows from the text: only a case whose text ends in LF is a
        // complete line.
        const int expected = c.partial[strlen(c.partial) - 1] == '\n' ? MailLineRead : MailLineFailed;
        // The time-out is 1 s. The 2500 ms pause exceeds it, while two pauses of 700 ms pass
        // although they add up to 1400 ms.
        EXPECT_EQ(TcpReadLine(connected.socket, line, sizeof line, 1), expected) << c.partial;
        EXPECT_STREQ(line, c.partial);
        std::vector<std::string> keys = mailtest::MessageKeys(log);
        EXPECT_EQ(!keys.empty() && keys[0] == "ConnectionTimeout", c.timeoutReported) << c.partial;
    }
}

TEST(MailSocket, ConnectReportsARefusalAndLeavesNoSocket) {
    WINSOCK_SESSION winsock;
    pooltest::ReportLog log;
    // A port that was just free: nothing listens there.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 makes the system pick a free port, which getsockname then reads back.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(probe);
    EXPECT_EQ(TcpConnect("127.0.0.1", ntohs(address.sin_port)), kNoMailSocket);
    EXPECT_EQ(mailtest::MessageKeys(log), std::vector<std::string>{"ConnectFailed"});
}

TEST(MailSocket, LocalAddressAndGracefulClose) {
    WINSOCK_SESSION winsock;
    PEER peer({{PEER::ReadLine()}});
    MAIL_SOCKET s = TcpConnect("localhost", peer.port());
    ASSERT_NE(s, kNoMailSocket);
    char local[20];
    EXPECT_EQ(TcpLocalAddress(s, local, sizeof local), 1);
    EXPECT_STREQ(local, "127.0.0.1");
    EXPECT_EQ(TcpSendAll(s, ""), 0);
    EXPECT_EQ(TcpSendAll(s, "NOOP\r\n"), 0);
    // The answer 1 needs the peer to end its side, which it does once its script has read the one
    // line.
    EXPECT_EQ(TcpCloseGracefully(s), 1);
    EXPECT_EQ(peer.received(0), "NOOP\r\n");
}

TEST(MailSocket, FormattedCommandsAreCutAndSecretsStayOutOfTheTrace) {
    WINSOCK_SESSION winsock;
    mailtest::TRACE_LOG trace;
    std::string longArgument(2000, 'x');
    PEER peer({{PEER::ReadLine(), PEER::ReadLine(), PEER::ReadLine(), PEER::ReadUntil("END")}});
    CONNECTED c(peer);
    TcpSendFormatted(c.socket, "USER %s\r\n", "joe");
    TcpSendFormatted(c.socket, "PASS %s\r\n", "s3cret");
    TcpSendFormatted(c.socket, "AUTH PLAIN %s\r\n", "AGpvZQBzM2NyZXQ=");
    // Formats to 2002 characters, well over the command buffer, so the cut takes effect and the
    // line end is not part of it.
    TcpSendFormatted(c.socket, "X %s", longArgument.c_str());
    TcpSendAll(c.socket, "END");
    TcpCloseGracefully(c.socket);
    c.socket = kNoMailSocket;
    std::string got = peer.received(0);
    // The three commands have 10, 13 and 29 bytes with their line ends, 52 together; the secrets
    // must reach the peer unchanged.
    EXPECT_EQ(got.substr(0, 52), "USER joe\r\nPASS s3cret\r\nAUTH PLAIN AGpvZQBzM2NyZXQ=\r\n");
    // After the 52 come the 1023 characters left of the long command and the 3 of "END".
    EXPECT_EQ(got.size(), 52u + 1023u + 3u);
    std::string shown = trace.text();
    // The trace lines have 13, 9 and 15 characters, 37 in all.
    EXPECT_EQ(shown.substr(0, 37), "C: USER joe\r\nC: PASS\r\nC: AUTH PLAIN\r\n");
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
    EXPECT_EQ(shown.find("AGpvZQ"), std::string::npos);
}

std::string SendFileThroughPeer(const std::string& path, int base64, int* result) {
    PEER peer({{PEER::ReadUntil("<END>")}});
    CONNECTED c(peer);
    *result = TcpSendFile(c.socket, path.c_str(), base64);
    // The marker tells the peer's script where to stop reading; its 5 characters are cut off again
    // below.
    TcpSendAll(c.socket, "<END>");
    TcpCloseGracefully(c.socket);
    c.socket = kNoMailSocket;
    std::string got = peer.received(0);
    return got.substr(0, got.size() - 5);
}

TEST(MailSocket, SendFileAsTextOrBase64) {
    WINSOCK_SESSION winsock;
    pooltest::ReportLog log;
    testsupport::TempDir dir;
    // The third case shows the line rules together: a bare LF and a bare CR each become CR LF, and
    // a dot at the start of a line is doubled, so "." goes out as ".." and "..d" as "...d".
    struct CASE {
        std::string content;
        int base64;
        std::string sent;
    } cases[] = {
        {"", 0, ""},
        {"", 1, ""},
        {"a\n.\nb\rc\r\n..d", 0, "a\r\n..\r\nb\r\nc\r\n...d"},
        {".first", 0, "..first"},
        {std::string("ab\0cd", 5), 0, "ab"},
        {"abc", 1, "YWJj"},
    };
    for (const CASE& c : cases) {
        std::string path = dir.join("f.txt");
        testsupport::WriteFile(path, c.content);
        // A value TcpSendFile does not return, so a result that was never set would show.
        int result = -2;
        EXPECT_EQ(SendFileThroughPeer(path, c.base64, &result), c.sent) << c.content;
        EXPECT_EQ(result, 0);
    }
    int result = 0;
    // For a file that cannot be opened only the marker reaches the peer, and no message is
    // reported.
    EXPECT_EQ(SendFileThroughPeer(dir.join("missing.bin"), 1, &result), "");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(mailtest::MessageKeys(log).empty());
}

TEST(MailSocket, LargeFileInBase64GoesOutInWholeLines) {
    WINSOCK_SESSION winsock;
    testsupport::TempDir dir;
    std::string content(60000, '\0');
    // As 7 is odd, the products run through all 256 byte values before they repeat.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    std::string path = dir.join("big.bin");
    testsupport::WriteFile(path, content);
    int result = -2;
    std::string sent = SendFileThroughPeer(path, 1, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(sent.size(), 1000u * 82u);
    for (size_t line = 0; line < 1000; ++line) {
        ASSERT_EQ(sent.substr(line * 82 + 80, 2), "\r\n") << line;
        // The first CR found from the start of the line must be the one at its end, which rules
        // out shorter lines.
        ASSERT_EQ(sent.find('\r', line * 82), line * 82 + 80) << line;
    }
}

// Once a dialogue has failed the peer gets 2 s in all to end its side, and a
// peer that keeps sending is read no further than 256 KB.
TEST(MailSocket, CloseAfterFailureIsBoundedByTimeAndByBytes) {
    using Clock = std::chrono::steady_clock;
    WINSOCK_SESSION winsock;
    struct CASE {
        const char* name;
        PEER::SCRIPT script;
        int closed;
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
    } cases[] = {
        {"ends its side", {PEER::Send("221 bye\r\n"), PEER::Close()}, 1, std::chrono::milliseconds(0),
         std::chrono::milliseconds(1500)},
        {"silent", {PEER::Pause(3500)}, 0, std::chrono::milliseconds(1900), std::chrono::milliseconds(3000)},
        {"streams", {PEER::Send(std::string(4 * 1024 * 1024, 'x')), PEER::Pause(3500)}, 0,
         std::chrono::milliseconds(0), std::chrono::milliseconds(1500)},
    };
    for (const CASE& c : cases) {
        PEER peer({c.script});
        CONNECTED connected(peer);
        ASSERT_NE(connected.socket, kNoMailSocket);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(TcpCloseAfterFailure(connected.socket), c.closed) << c.name;
        const Clock::duration took = Clock::now() - start;
        connected.socket = kNoMailSocket;
        EXPECT_GE(took, c.least) << c.name;
        EXPECT_LT(took, c.most) << c.name;
    }
}

bool FlagRaised(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); }

// A peer that takes nothing: the send fails at its limit, reported once, or
// sooner at a stop request, not reported; it never waits for room for ever.
TEST(MailSocket, SendToAPeerThatTakesNothingEndsAtItsLimitOrAtAStop) {
    using Clock = std::chrono::steady_clock;
    WINSOCK_SESSION winsock;
    const std::string data(24 * 1024 * 1024, 'x');
    struct CASE {
        const char* name;
        int32_t limitSeconds;
        int stopAfterMs;
        std::vector<std::string> keys;
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
    } cases[] = {
        {"limit", 1, -1, {"SendFailed"}, std::chrono::milliseconds(900), std::chrono::milliseconds(3000)},
        {"stop", 30, 300, {}, std::chrono::milliseconds(250), std::chrono::milliseconds(2000)},
    };
    for (const CASE& c : cases) {
        pooltest::ReportLog log;
        PEER peer({{PEER::Pause(2500)}});
        CONNECTED connected(peer);
        ASSERT_NE(connected.socket, kNoMailSocket);
        std::atomic<bool> stop{false};
        MAIL_STOP_SCOPE stopScope(&FlagRaised, &stop);
        MAIL_SEND_LIMIT_SCOPE limit(c.limitSeconds);
        std::thread stopper([&] {
            if (c.stopAfterMs < 0) return;
            Sleep(static_cast<DWORD>(c.stopAfterMs));
            stop = true;
        });
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(TcpSendAll(connected.socket, data.c_str()), 1) << c.name;
        const Clock::duration took = Clock::now() - start;
        stopper.join();
        EXPECT_GE(took, c.least) << c.name;
        EXPECT_LT(took, c.most) << c.name;
        EXPECT_EQ(mailtest::MessageKeys(log), c.keys) << c.name;
        // No graceful end: the peer does not read, so nothing drains.
        TcpLetGo(connected.socket);
        connected.socket = kNoMailSocket;
    }
}

}  // namespace
