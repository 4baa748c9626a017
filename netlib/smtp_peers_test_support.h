// Where the real mail peers of the server tests answer (scripts/peers.d/
// mail.sh starts them inside the test namespace) and the accounts they know.
// Tests that use them fail when a peer does not answer.
#pragma once

#include <string>

namespace mailpeers {

// aiosmtpd exactly as its command line starts it: no AUTH.
constexpr int kSmtpPort = 2525;
// aiosmtpd with a login: AUTH PLAIN offered after EHLO.
constexpr int kSmtpAuthPort = 2526;
constexpr const char* kSmtpUser = "plinmark";
constexpr const char* kSmtpPassword = "peer-secret";
// Mail to this recipient through kSmtpAuthPort also lands in the POP3
// account box.
constexpr const char* kDeliveryRecipient = "box@mail.test";

// dovecot POP3.
constexpr int kPop3Port = 1110;
// Holds the large mail only; tests read it and never delete it.
constexpr const char* kLargeAccount = "big";
constexpr const char* kLargePassword = "big-secret";
constexpr const char* kDeliveryAccount = "box";
constexpr const char* kDeliveryPassword = "box-secret";

// The large mail as scripts/mail_peer_large.py writes it: about 2 MB of
// CR LF lines, a 20,000-character header line, body lines that begin with
// one or two dots.
inline std::string LargeMail() {
    std::string mail = "From: peer@mail.test\r\nTo: big@mail.test\r\nSubject: two megabytes\r\n";
    mail += "X-Long: " + std::string(20000, 'h') + "\r\n\r\n";
    for (int i = 0; mail.size() < 2u * 1024u * 1024u; ++i) {
        mail += i % 50 == 0 ? "." : i % 77 == 0 ? ".." : "";
        mail += "line " + std::to_string(i) + " " + std::string(60, static_cast<char>('a' + i % 26)) + "\r\n";
    }
    return mail;
}

}  // namespace mailpeers
