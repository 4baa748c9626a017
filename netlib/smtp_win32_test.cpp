#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"
#include "tests/support/test_support.h"

namespace {

using REPLIES = std::vector<std::pair<std::string, std::string>>;

// A mail server on loopback that answers each command from a table of
// replies by the command's first word and records the whole session.
class SMTP_PEER {
public:
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns. The thread starts in the body because Serve uses session_, which is
    // declared after thread_ and so is constructed later.
    explicit SMTP_PEER(std::vector<std::pair<std::string, std::string>> replies, std::string greeting = "220 peer ready\r\n")
        : replies_(std::move(replies)), greeting_(std::move(greeting)) {
        listener_ = BindLoopback(&port_);
        listen(listener_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    // The join comes first because Serve may still be waiting on the listener. It ends even if
    // nobody connects, since that wait is limited to five seconds.
    ~SMTP_PEER() {
        thread_.join();
        closesocket(listener_);
    }
    int port() const { return port_; }
    const std::string& session() const { return session_; }

private:
    static bool Readable(SOCKET s) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval limit = {5, 0};
        return select(0, &set, nullptr, nullptr, &limit) > 0;
    }
    bool ReadLine(SOCKET s, std::string* line) {
        line->clear();
        char c;
        while (Readable(s) && recv(s, &c, 1, 0) == 1) {
            *line += c;
            if (c == '\n') return true;
        }
        return false;
    }
    void Reply(SOCKET s, const std::string& text) { LoopbackSendAll(s, text, 5000); }
    void Serve() {
        if (!Readable(listener_)) return;
        SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        Reply(s, greeting_);
        std::string line;
        bool inData = false;
        while (ReadLine(s, &line)) {
            session_ += line;
            if (inData) {
                if (line == ".\r\n") {
                    inData = false;
                    Reply(s, Find("."));
                }
                continue;
            }
            std::string word = line.substr(0, line.find_first_of(" \r"));
            std::string reply = Find(word);
            Reply(s, reply);
            if (word == "DATA" && reply.compare(0, 3, "354") == 0) inData = true;
            if (word == "QUIT" || reply.compare(0, 1, "5") == 0) break;
        }
        closesocket(s);
    }
    std::string Find(const std::string& word) {
        for (auto& r : replies_)
            if (r.first == word) return r.second;
        return "250 ok\r\n";
    }

    std::vector<std::pair<std::string, std::string>> replies_;
    std::string greeting_;
    SOCKET listener_;
    int port_ = 0;
    std::thread thread_;
    std::string session_;
};

class Smtp : public ::testing::Test {
    WINSOCK_SESSION winsock_;
};

// EHLO, MAIL, RCPT and the closing dot have no entry here and get the default 250.
const std::vector<std::pair<std::string, std::string>> kAccept = {
    {"DATA", "354 go ahead\r\n"}, {"QUIT", "221 bye\r\n"}, {"AUTH", "235 welcome\r\n"}};

TEST_F(Smtp, MailWithAttachmentAndLogin) {
    testsupport::TempDir dir;
    std::string path = dir.join("data.bin");
    ASSERT_TRUE(testsupport::WriteFile(path, std::string(100, 'A')));
    char reply[100];
    int32_t code;
    std::string session;
    {
        SMTP_PEER peer(kAccept);
        // The subject literal is split before the e, because a hex escape would otherwise take
        // that letter as another digit.
        code = Netvane_SendMailViaSMTP("127.0.0.1", peer.port(), "joe", "pw", "Joe <joe@mail.test>",
                                       "ann@mail.test;Bob <bob@mail.test>", "Gr\xfc\xdf" "e",
                                       "line one\r\n.\r\n", path.c_str(), 10, reply, sizeof reply);
        session = peer.session();
    }
    EXPECT_EQ(0, code);
    EXPECT_STREQ("221 bye\r\n", reply);
    EXPECT_EQ(0u, session.find("EHLO [127.0.0.1]\r\nAUTH PLAIN am9lAGpvZQBwdw==\r\n"
                               "MAIL FROM: joe@mail.test\r\nRCPT TO: ann@mail.test\r\n"
                               "RCPT TO: bob@mail.test\r\nDATA\r\nMIME-Version: 1.0\r\n"))
        << session;
    EXPECT_NE(std::string::npos, session.find("Subject: =?iso-8859-1?Q?Gr=FC=DFe?=\r\n"));
    EXPECT_NE(std::string::npos, session.find("filename=\"data.bin\"\r\n"));
    // The body's lone dot must arrive doubled, or the peer would take it for the end of the mail.
    EXPECT_NE(std::string::npos, session.find("line one\r\n..\r\n"));
    // The Date line has the numeric zone form.
    size_t date = session.find("\r\nDate: ");
    ASSERT_NE(std::string::npos, date);
    // The searched text is 8 characters long, so the value starts at date + 8. The search for its
    // end starts at date + 2 to pass the line break in front of the header.
    std::string value = session.substr(date + 8, session.find("\r\n", date + 2) - date - 8);
    ASSERT_EQ(31u, value.size()) << value;
    EXPECT_TRUE(value[26] == '+' || value[26] == '-') << value;
    EXPECT_EQ(std::string::npos, value.find_first_not_of("0123456789", 27)) << value;
}

// A refusal by the server gives -1 with its line in reply, while a failed connection gives the
// Winsock error code itself.
TEST_F(Smtp, RefusedDataAndNoConnection) {
    char reply[100];
    int32_t code;
    {
        SMTP_PEER peer(REPLIES{{"DATA", "451 not now\r\n"}});
        code = Netvane_SendMailViaSMTP("127.0.0.1", peer.port(), "", "", "a@mail.test", "b@mail.test",
                                       "s", "b", "", 2, reply, sizeof reply);
        EXPECT_EQ(std::string::npos, peer.session().find("AUTH"));
    }
    EXPECT_EQ(-1, code);
    EXPECT_STREQ("451 not now\r\n", reply);

    EXPECT_EQ(WSAECONNREFUSED, Netvane_SendMailViaSMTP("127.0.0.1", UnusedLoopbackPort(), "", "", "a@x",
                                                       "b@x", "s", "b", "", 1, reply, sizeof reply));
}

}  // namespace
