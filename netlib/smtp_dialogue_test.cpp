/*
 * Runs the dialogue against SCRIPTED_STREAM, which hands out prepared server replies and records
 * what was sent. Most tests start from the accepting script and the mail built by Mail(), change
 * one thing, and then compare the recorded text, the returned code and the caller's reply buffer.
 * Since the replies are fixed in advance, their number and order must match the steps the dialogue
 * takes.
 */
#include <gtest/gtest.h>

#include <string>

#include "netlib/failing_send_test_support.h"
#include "netlib/scripted_stream.h"
#include "netlib/smtp_dialogue.h"
#include "tests/support/test_support.h"

namespace {

// Answers, in order, the connection, EHLO, MAIL FROM, two RCPT TO, DATA, the closing dot and QUIT.
// The first two lines are 21 and 11 characters long; other tests cut them off with substr(32) to
// put their own greeting in front.
const char kAccepting[] =
    "220 mail.test ready\r\n"
    "250 hello\r\n"
    "250 sender ok\r\n"
    "250 rcpt ok\r\n"
    "250 rcpt ok\r\n"
    "354 go ahead\r\n"
    "250 queued\r\n"
    "221 bye\r\n";

// User and password stay null, so no login is tried. The fields point to string literals, so the
// struct can be returned by value. The body mixes both kinds of line end on purpose.
SMTP_MAIL Mail() {
    SMTP_MAIL mail = {};
    mail.localAddress = "127.0.0.1";
    mail.sender = "Sender Name <from@mail.test>";
    mail.recipients = "Ann <ann@mail.test>;bob@mail.test";
    mail.subject = "Plain subject";
    mail.body = "first\r\nsecond\n";
    mail.attachments = "";
    mail.date = "Thu,  5 Mar 2026 09:07:03 +0530";
    mail.boundary = "Boundary_00001234";
    mail.timeoutSeconds = 1;
    return mail;
}

TEST(SmtpDialogue, PlainMailWithoutLogin) {
    SCRIPTED_STREAM stream;
    // All replies arrive in one burst, so a step that read beyond its own reply would leave later
    // steps without theirs.
    stream.Bytes(kAccepting);
    SMTP_MAIL mail = Mail();
    char reply[200];
    ASSERT_EQ(0, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
    EXPECT_EQ(
        "EHLO [127.0.0.1]\r\n"
        "MAIL FROM: from@mail.test\r\n"
        "RCPT TO: ann@mail.test\r\n"
        "RCPT TO: bob@mail.test\r\n"
        "DATA\r\n"
        "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"
        "From: Sender Name <from@mail.test>\r\n"
        "To: Ann <ann@mail.test>\r\n"
        "To:  <bob@mail.test>\r\n"
        "Subject: Plain subject\r\n"
        "Date: Thu,  5 Mar 2026 09:07:03 +0530\r\n"
        "\r\n"
        "first\r\nsecond\r\n"
        "\r\n.\r\n"
        "QUIT\r\n",
        stream.sent());
    // The buffer holds the reply to the last step, QUIT, not the one to the message.
    EXPECT_STREQ("221 bye\r\n", reply);
}

TEST(SmtpDialogue, LoginWithAuthPlain) {
    std::string script = kAccepting;
    // Goes between the EHLO reply and the MAIL FROM reply, where the answer to AUTH is expected.
    script.insert(script.find("250 sender"), "235 ok\r\n");
    SCRIPTED_STREAM stream;
    stream.Bytes(script);
    SMTP_MAIL mail = Mail();
    mail.user = "joe";
    mail.password = "pw";
    char reply[200];
    ASSERT_EQ(0, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
    // Base64 of "joe\0joe\0pw".
    EXPECT_NE(std::string::npos, stream.sent().find("EHLO [127.0.0.1]\r\nAUTH PLAIN am9lAGpvZQBwdw==\r\nMAIL FROM:"));
}

// Each refused step ends the dialogue at once with -1, the server's line in
// the reply, and nothing more sent (no QUIT).
TEST(SmtpDialogue, RefusedSteps) {
    // Each script stops at the reply that is refused. 421 leads to no HELO attempt, while 502
    // does, and a 250 after DATA is refused because only 354 lets the message follow.
    const struct {
        const char* script;
        const char* lastSent;
        const char* reply;
    } cases[] = {
        {"554 go away\r\n", "", "554 go away\r\n"},
        {"220 hi\r\n421 closing\r\n", "EHLO [127.0.0.1]\r\n", "421 closing\r\n"},
        {"220 hi\r\n502 no ehlo\r\n501 bad helo\r\n", "HELO [127.0.0.1]\r\n", "501 bad helo\r\n"},
        {"220 hi\r\n250 ok\r\n550 no such sender\r\n", "MAIL FROM: from@mail.test\r\n", "550 no such sender\r\n"},
        {"220 hi\r\n250 ok\r\n250 ok\r\n250 ok\r\n550 unknown\r\n", "RCPT TO: bob@mail.test\r\n", "550 unknown\r\n"},
        {"220 hi\r\n250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n", "DATA\r\n", "250 ok\r\n"},
        {"220 hi\r\n250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n354 go\r\n452 full\r\n", "\r\n.\r\n", "452 full\r\n"},
        // Silence reads as an empty reply.
        {"220 hi\r\n", "EHLO [127.0.0.1]\r\n", ""},
    };
    for (const auto& c : cases) {
        SCRIPTED_STREAM stream;
    stream.Bytes(c.script);
        SMTP_MAIL mail = Mail();
        char reply[200];
        EXPECT_EQ(-1, RunSmtpDialogue(&stream, &mail, reply, sizeof reply)) << c.script;
        EXPECT_STREQ(c.reply, reply) << c.script;
        const std::string& sent = stream.sent();
        // Compares the end of what was sent, so the refused command must also be the last one.
        EXPECT_EQ(c.lastSent, sent.substr(sent.size() - strlen(c.lastSent))) << c.script;
        EXPECT_EQ(std::string::npos, sent.find("QUIT")) << c.script;
    }
}

// A server that knows only HELO refuses EHLO permanently and is greeted
// again with HELO; one that offers AUTH in its EHLO reply gets AUTH next.
TEST(SmtpDialogue, GreetingWithEhloAndItsFallBack) {
    // The empty user in the first case suppresses the login although a password is set, so its
    // script has no 235 line.
    const struct {
        const char* greetingReplies;
        const char* user;
        const char* sentBeforeMail;
    } cases[] = {
        {"500 command 'EHLO' not recognized\r\n250 hello\r\n", "",
         "EHLO [127.0.0.1]\r\nHELO [127.0.0.1]\r\n"},
        {"250-mail.test\r\n250-AUTH PLAIN\r\n250 HELP\r\n235 ok\r\n", "joe",
         "EHLO [127.0.0.1]\r\nAUTH PLAIN am9lAGpvZQBwdw==\r\n"},
        {"502 no\r\n250 hello\r\n235 ok\r\n", "joe",
         "EHLO [127.0.0.1]\r\nHELO [127.0.0.1]\r\nAUTH PLAIN am9lAGpvZQBwdw==\r\n"},
    };
    for (const auto& c : cases) {
        // Drops the standard greeting and EHLO reply, 32 characters, and keeps the rest from the
        // MAIL FROM reply on.
        std::string script = std::string("220 hi\r\n") + c.greetingReplies + std::string(kAccepting).substr(32);
        SCRIPTED_STREAM stream;
        stream.Bytes(script);
        SMTP_MAIL mail = Mail();
        mail.user = c.user;
        mail.password = "pw";
        char reply[200];
        ASSERT_EQ(0, RunSmtpDialogue(&stream, &mail, reply, sizeof reply)) << c.greetingReplies;
        // 27 is the length of the MAIL FROM line with its CR LF: 11 for the command, 14 for the
        // address and 2 for the line end.
        EXPECT_EQ(std::string(c.sentBeforeMail) + "MAIL FROM: from@mail.test\r\n",
                  stream.sent().substr(0, strlen(c.sentBeforeMail) + 27))
            << c.greetingReplies;
        // Nothing left over means that each reply was used by some step.
        EXPECT_EQ(0u, stream.Unread().size());
    }
}

// Multi-line replies and replies longer than the caller's buffer are read
// whole, so that each later step reads its own reply.
TEST(SmtpDialogue, RepliesStayInStep) {
    // With code and line end this is 1506 characters, more than the 1024 of one reply line buffer,
    // so it has to be read in two pieces.
    std::string longGreeting = "220 " + std::string(1500, 'x') + "\r\n";
    std::string script = "220-mail.test first\r\n220-second\r\n" + longGreeting +
                         "250-mail.test\r\n250 HELP\r\n" + std::string(kAccepting).substr(32);
    SCRIPTED_STREAM stream;
    stream.Bytes(script);
    SMTP_MAIL mail = Mail();
    // Too short for most of the replies, yet the steps must still succeed, since they are judged
    // on the dialogue's own copy.
    char reply[16];
    ASSERT_EQ(0, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
    EXPECT_STREQ("221 bye\r\n", reply);
    EXPECT_EQ(0u, stream.Unread().size());
}

TEST(SmtpDialogue, HeaderValuesCannotSplitLines) {
    SCRIPTED_STREAM stream;
    stream.Bytes(kAccepting);
    SMTP_MAIL mail = Mail();
    // CR and LF each become one blank, so the injected text stays inside the same line after two
    // blanks.
    mail.sender = "from@mail.test\r\nRCPT TO: evil@mail.test";
    mail.recipients = "ann@mail.test\r\nBcc: x@mail.test;bob@mail.test";
    mail.subject = "Hi\r\nX-Injected: 1";
    char reply[200];
    ASSERT_EQ(0, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
    const std::string& sent = stream.sent();
    EXPECT_NE(std::string::npos, sent.find("MAIL FROM: from@mail.test  RCPT TO: evil@mail.test\r\n"));
    EXPECT_NE(std::string::npos, sent.find("Subject: Hi  X-Injected: 1\r\n"));
    EXPECT_EQ(std::string::npos, sent.find("\r\nBcc:"));
    EXPECT_EQ(std::string::npos, sent.find("\r\nX-Injected"));
}

TEST(SmtpDialogue, BodyLines) {
    // An empty body sends nothing, an empty line in the middle is kept, and a final line feed adds
    // no further line. Only a dot at the start of a line is doubled, so "x.y" stays as it is.
    const struct {
        const char* body;
        const char* sent;
    } cases[] = {
        {"", ""},
        {"one", "one\r\n"},
        {"one\r\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {".\n", "..\r\n"},
        {".hidden\nx.y\n", "..hidden\r\nx.y\r\n"},
    };
    for (const auto& c : cases) {
        SCRIPTED_STREAM stream;
        EXPECT_EQ(0, SendMailBodyLines(&stream, c.body));
        EXPECT_EQ(c.sent, stream.sent()) << c.body;
    }
    SCRIPTED_STREAM stream;
    // The line is cut to 9999 characters, one less than the line capacity. The other 2001 are
    // dropped up to the line feed, and "end" follows as a line of its own.
    std::string longLine(12000, 'z');
    EXPECT_EQ(0, SendMailBodyLines(&stream, (longLine + "\nend").c_str()));
    EXPECT_EQ(std::string(9999, 'z') + "\r\nend\r\n", stream.sent());
}

TEST(SmtpDialogue, MultipartWithAttachment) {
    testsupport::TempDir dir;
    std::string path = dir.join("report.txt");
    ASSERT_TRUE(testsupport::WriteFile(path, "abc"));
    SCRIPTED_STREAM stream;
    stream.Bytes(kAccepting);
    SMTP_MAIL mail = Mail();
    // The mail holds only a pointer, so this string has to outlive the dialogue.
    std::string attachments = path;
    mail.attachments = attachments.c_str();
    char reply[200];
    ASSERT_EQ(0, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
    const std::string& sent = stream.sent();
    EXPECT_NE(std::string::npos,
              sent.find("DATA\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
                        "boundary=\"Boundary_00001234\"\r\nContent-Transfer-Encoding: 8bit\r\n"));
    EXPECT_NE(std::string::npos,
              sent.find("\r\n\r\n--Boundary_00001234\r\nContent-Type: text/plain; "
                        "charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                        "first\r\nsecond\r\n"
                        "--Boundary_00001234\r\nContent-Type: application/octet-stream\r\n"
                        "Content-Disposition: attachment; filename=\"report.txt\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\nYWJj"));
    // The empty line before the dot comes from the CR LF that is sent ahead of it.
    EXPECT_NE(std::string::npos, sent.find("--Boundary_00001234--\r\n\r\n.\r\nQUIT\r\n"));
}

TEST(SmtpDialogue, MissingAttachmentAbandonsTheMail) {
    testsupport::TempDir dir;
    std::string attachments = dir.join("missing.bin");
    SCRIPTED_STREAM stream;
    stream.Bytes(kAccepting);
    SMTP_MAIL mail = Mail();
    mail.attachments = attachments.c_str();
    char reply[200];
    EXPECT_EQ(-2, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
    // The headers and the text part have gone out by then, but without the closing dot the server
    // does not have a complete message.
    EXPECT_EQ(std::string::npos, stream.sent().find("\r\n.\r\n"));
}

TEST(SmtpDialogue, FailedSendAnswersItsCode) {
    // 10054 is Winsock's code for a connection reset by the peer; it must come back unchanged, not
    // turned into -1.
    FAILING_SEND_STREAM stream(20, 10054);
    stream.Bytes(kAccepting);
    SMTP_MAIL mail = Mail();
    char reply[200];
    EXPECT_EQ(10054, RunSmtpDialogue(&stream, &mail, reply, sizeof reply));
}

}  // namespace
