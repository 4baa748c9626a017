// The library's mail sender against aiosmtpd.
#include <gtest/gtest.h>

#include <string>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"
#include "netlib/smtp_peers_test_support.h"

namespace {

class SmtpServer : public ::testing::Test {
    WINSOCK_SESSION winsock_;
};

// Login and reply handling are checked against a running server. The wrong password must give -1
// and leave the server's 535 line in the reply buffer, while the two accepted mails give 0 and
// leave the 221 that answers QUIT.
TEST_F(SmtpServer, LoginWithAuthPlainAndWithout) {
    struct CASE {
        int port;
        const char* user;
        const char* password;
        int32_t code;
        const char* replyStart;
    } cases[] = {
        {mailpeers::kSmtpAuthPort, mailpeers::kSmtpUser, mailpeers::kSmtpPassword, 0, "221"},
        {mailpeers::kSmtpAuthPort, mailpeers::kSmtpUser, "wrong", -1, "535"},
        {mailpeers::kSmtpPort, "", "", 0, "221"},
    };
    // The body holds a line with a lone dot, which would end the mail early if it went out
    // undoubled.
    for (const CASE& c : cases) {
        char reply[200] = "";
        int32_t code = Netvane_SendMailViaSMTP("127.0.0.1", c.port, c.user, c.password, "Peer Test <from@mail.test>",
                                               "Ann <ann@mail.test>;bob@mail.test", "library sender",
                                               "first\r\n.\r\nlast\r\n", "", 5, reply, sizeof reply);
        EXPECT_EQ(code, c.code) << c.port << " " << c.password << " " << reply;
        // Only the three-digit code is compared, since the text after it is the server's own
        // wording.
        EXPECT_EQ(std::string(reply).substr(0, 3), c.replyStart) << c.port << " " << c.password;
    }
}

}  // namespace
