/*
 * Runs the mail action against a scripted SMTP peer on the loopback address and checks both ends
 * of the conversation: the bytes the peer received, and the result code, output variables and
 * reports the run left behind. Each test writes the peer's side as a list of steps, builds a run
 * aimed at the peer's port, lets it finish and then compares. The steps must match the expected
 * commands one for one, since a surplus or absent command shifts the replies after it. The
 * credentials test also points the settings at a registry tree of its own, and the last test stops
 * a run from outside.
 */
#include "actions/send_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "actions/mail_test_support_win32.h"
#include "engine/run_context.h"
#include "foundation/protected_text.h"
#include "foundation/registry.h"
#include "tests/support/test_support.h"

namespace {

using mailtest::Hear;
using mailtest::PEER;
using mailtest::Say;

// Two rows with a name and one without, so that the To header shows both forms and TotalRecipients
// comes to 3.
const char kRecipients[] =
    "<RECIPIENTS><RECIP Address=\"a@x\" Name=\"Ann\"/><RECIP Address=\"b@x\" Name=\"Bob\"/>"
    "<RECIP Address=\"c@x\"/></RECIPIENTS>";

// The action is built with the owner's address, so the owner is declared first and, by reverse
// destruction, outlives it.
struct RUN {
    actiontest::REPORT_LOG owner;
    ACTION_SEND_MAIL action{&owner};
    RUN_CONTEXT context;
    int state = 0;

    // The children go into the element as raw XML and must be well-formed. The time-out of 2 s
    // holds unless a test sets another one afterwards.
    RUN(int port, const std::string& children) {
        std::string element = "<SEND-MAIL><Server>127.0.0.1</Server><Port>" + std::to_string(port) +
                              "</Port><Timeout>2</Timeout>" + children + "</SEND-MAIL>";
        // An ASSERT cannot be used in a constructor, so a failed load is recorded and the test
        // carries on.
        EXPECT_TRUE(actiontest::LoadObject(&action, element));
    }
    void Set(int32_t id, const char* text) { action.SetAttributeText(id, text); }
    // The attribute takes the password in its scrambled form, so the plain text is converted
    // first.
    void SetPassword(const char* plain) {
        char scrambled[100];
        GetPasswordAttribute(plain, scrambled, sizeof scrambled);
        Set(SendMailAttrPassword, scrambled);
    }
    // Blocks until the run has ended. A test that must step in while the worker is busy calls
    // Execute itself.
    void Go() {
        action.Execute(&context);
        state = actiontest::WaitForEnd(&action);
    }
    // Output variables are held as text in the run context, so numeric checks convert them here.
    int32_t Long(const char* name) {
        char text[40];
        context.GetVariableText(name, text, sizeof text);
        return ToLong(text);
    }
};

// The replies of a server that accepts everything, after the greeting.
PEER::SCRIPT Accepting(int recipients, bool auth = false) {
    PEER::SCRIPT s = {Say("220 ready\r\n"), Hear(), Say("250 hi\r\n")};
    // The login is a single exchange: the credentials travel on the AUTH line itself, so one reply
    // settles it.
    if (auth) {
        s.push_back(Hear());
        s.push_back(Say("235 ok\r\n"));
    }
    s.push_back(Hear());
    s.push_back(Say("250 ok\r\n"));
    // Each recipient costs one command and one reply. Accepting(1) thus has 13 steps, or 15 with
    // the login.
    for (int i = 0; i < recipients; ++i) {
        s.push_back(Hear());
        s.push_back(Say("250 ok\r\n"));
    }
    // After the 354 the message spans many lines, so the peer reads up to the lone dot rather than
    // hearing one command.
    for (const PEER::STEP& step : {Hear(), Say("354 go\r\n"), PEER::ReadUntil("\r\n.\r\n"),
                                   Say("250 queued\r\n"), Hear(), Say("221 bye\r\n")})
        s.push_back(step);
    return s;
}

// One refused recipient out of three makes the run an error, yet the mail still goes to the other
// two. Replies of several lines, where a dash after the code announces another line, must each
// count as one answer or the dialogue would get out of step.
TEST(SendMail, DialogueWithARefusedRecipientAndMultiLineReplies) {
    WINSOCK_SESSION winsock;
    mailtest::TRACE_LOG trace;
    PEER peer({{Say("220-first\r\n220 ready\r\n"), Hear(), Say("250-hi\r\n250-AUTH PLAIN\r\n250 ok\r\n"),
                Hear(), Say("235 welcome\r\n"), Hear(), Say("250 ok\r\n"), Hear(), Say("250 ok\r\n"),
                Hear(), Say("550 no such user\r\n"), Hear(), Say("250 ok\r\n"), Hear(),
                Say("354 go\r\n"), PEER::ReadUntil("\r\n.\r\n"), Say("250 queued as 7\r\n"), Hear(),
                Say("221 bye\r\n")}});
    RUN run(peer.port(), kRecipients);
    // The byte F6 is outside ASCII, so the name must come out Q-encoded in the From header, with
    // spaces as underscores. MAIL FROM takes only the address between the brackets.
    run.Set(SendMailAttrSender, "J\xF6rg Smith <j@x>");
    run.Set(SendMailAttrSubject, "Hi {Who}");
    // The body holds a real line break and also a backslash followed by n; both must become CRLF.
    // The lone dot in front would end the message if it were sent as it stands.
    run.Set(SendMailAttrBody, ".\nx\\ny\nplain {Who}");
    run.Set(SendMailAttrUserId, "joe");
    run.SetPassword("s3cret");
    // The value brings its own line breaks, a lone dot and a command. It is used in the subject
    // and in the body, and in neither place may it start a new header or SMTP command.
    run.context.SetTextVariable("Who", "there\r\n.\r\nRCPT TO: <evil@x>");
    run.Go();

    EXPECT_EQ(run.state, PollEnd);
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    EXPECT_EQ(run.Long("SuccRecipients"), 2);
    EXPECT_EQ(run.Long("TotalRecipients"), 3);
    // The reply to the finished message, 250, is what remains; the earlier 550 shows up only in
    // the report.
    EXPECT_EQ(run.Long("ServerResponse"), 250);
    std::vector<actiontest::REPORT> refused = run.owner.WithKey("MailServerResponse");
    ASSERT_EQ(refused.size(), 1u);
    // The first insert is the server's reply without its line end, the second the command it
    // refused.
    EXPECT_EQ(refused[0].inserts[0], "550 no such user");
    EXPECT_EQ(refused[0].inserts[1], "RCPT TO: <b@x>");
    std::vector<actiontest::REPORT> stats = run.owner.WithKey("StatsMail");
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].inserts[0], "2");
    EXPECT_EQ(stats[0].inserts[1], "3");

    std::string got = peer.received(0);
    size_t data = got.find("DATA\r\n");
    ASSERT_NE(data, std::string::npos);
    // The exact comparison fixes the order: login, sender, then the recipients, with c@x still
    // offered after b@x was refused.
    EXPECT_EQ(got.substr(0, data),
              "EHLO [127.0.0.1]\r\nAUTH PLAIN am9lAGpvZQBzM2NyZXQ=\r\nMAIL FROM: <j@x>\r\n"
              "RCPT TO: <a@x>\r\nRCPT TO: <b@x>\r\nRCPT TO: <c@x>\r\n");
    // Skips the 6 characters of DATA and its CRLF.
    std::string message = got.substr(data + 6);
    // Position 0 anchors the header block at the start of the message. The comparison stops at the
    // Date label because its value changes with each run. In the subject each CR and each LF of
    // the variable became one space, which gives two spaces on either side of the dot.
    EXPECT_EQ(message.find("Content-Type: text/plain;\r\n\tcharset=\"iso-8859-1\"\r\n"
                           "From: =?iso-8859-1?Q?J=F6rg_Smith_?= <j@x>\r\n"
                           "To: Ann <a@x>,\r\n\tBob <b@x>,\r\n\t <c@x>\r\n"
                           "Subject: Hi there  .  RCPT TO: <evil@x>\r\nDate: "),
              0u);
    // Without an attachment the mail stays a single text part.
    EXPECT_EQ(message.find("MIME-Version"), std::string::npos);
    size_t body = message.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    // Both lines that consist of a dot are doubled, the one typed in the body and the one from the
    // variable, so only the last dot ends the message. The variable's RCPT line arrives as plain
    // body text.
    EXPECT_EQ(message.substr(body + 4),
              "..\r\nx\r\ny\r\nplain there\r\n..\r\nRCPT TO: <evil@x>\r\n\r\n.\r\nQUIT\r\n");

    // The trace must show that a login took place but not its argument, because base64 hides
    // nothing.
    std::string shown = trace.text();
    EXPECT_NE(shown.find("C: AUTH PLAIN\r\n"), std::string::npos);
    EXPECT_EQ(shown.find("am9lAGpvZQBzM2NyZXQ="), std::string::npos);
    EXPECT_NE(shown.find("S: 250-AUTH PLAIN\r\nS: 250 ok\r\n"), std::string::npos);
    EXPECT_NE(shown.find("C: DATA\r\n"), std::string::npos);
    EXPECT_NE(shown.find("C: QUIT\r\n"), std::string::npos);
}

// A refusal at any of these stages ends the run as an error and the connection closes without
// QUIT. A 502 to EHLO leads to a second try with HELO, whereas a 421 ends the dialogue at once. A
// refused sender sets ServerResponse to 553 but yields no MailServerResponse report.
TEST(SendMail, RefusedStepsEndTheDialogueWithoutQuit) {
    WINSOCK_SESSION winsock;
    struct CASE {
        PEER::SCRIPT script;
        const char* step;  // null: no report
        int32_t response;
        // What the peer's received bytes must end with; empty where the greeting itself was the
        // refusal.
        const char* lastCommand;
    } cases[] = {
        {{Say("554 go away\r\n")}, "connect", 554, ""},
        {{Say("220 ready\r\n"), Hear(), Say("421 closing\r\n")}, "EHLO", 421, "EHLO [127.0.0.1]\r\n"},
        {{Say("220 ready\r\n"), Hear(), Say("502 no\r\n"), Hear(), Say("501 bad\r\n")}, "HELO", 501,
         "HELO [127.0.0.1]\r\n"},
        {{Say("220 ready\r\n"), Hear(), Say("250 hi\r\n"), Hear(), Say("553 sender\r\n")}, nullptr, 553,
         "MAIL FROM: <s@x>\r\n"},
        {{Say("220 ready\r\n"), Hear(), Say("250 hi\r\n"), Hear(), Say("250 ok\r\n"), Hear(),
          Say("250 ok\r\n"), Hear(), Say("451 later\r\n")},
         "DATA", 451, "DATA\r\n"},
        {{Say("220 ready\r\n"), Hear(), Say("250 hi\r\n"), Hear(), Say("250 ok\r\n"), Hear(),
          Say("250 ok\r\n"), Hear(), Say("354 go\r\n"), PEER::ReadUntil("\r\n.\r\n"),
          Say("552 too big\r\n")},
         "sending data", 552, ".\r\n"},
        // A reply cut off by the close is no positive answer.
        {{Say("220 ready\r\n"), Hear(), Say("250 hi\r\n"), Hear(), Say("250 o"), PEER::Close()}, nullptr,
         0, "MAIL FROM: <s@x>\r\n"},
    };
    for (const CASE& c : cases) {
        PEER peer({c.script});
        RUN run(peer.port(), "<RECIPIENTS><RECIP Address=\"a@x\"/></RECIPIENTS>");
        run.Set(SendMailAttrSender, "s@x");
        run.Go();
        EXPECT_EQ(run.context.ResultCode(), ResultError) << c.response;
        EXPECT_EQ(run.Long("ServerResponse"), c.response);
        std::vector<actiontest::REPORT> reports = run.owner.WithKey("MailServerResponse");
        EXPECT_EQ(reports.size(), c.step != nullptr ? 1u : 0u) << c.response;
        // The size check above does not stop the test, so an empty list is kept from being
        // indexed.
        if (c.step != nullptr && !reports.empty()) {
            EXPECT_EQ(reports[0].inserts[1], c.step);
        }
        std::string got = peer.received(0);
        EXPECT_EQ(got.find("QUIT"), std::string::npos) << c.response;
        EXPECT_GE(got.size(), strlen(c.lastCommand));
        // Compares only the tail: for the refused message that is the last 3 bytes, the dot and
        // its CRLF. An empty expectation matches whatever came in.
        EXPECT_EQ(got.substr(got.size() - strlen(c.lastCommand)), c.lastCommand) << c.response;
    }
}

// A server that knows only HELO refuses EHLO permanently: the greeting is
// repeated with HELO and the login follows it.
TEST(SendMail, RefusedEhloFallsBackToHelo) {
    WINSOCK_SESSION winsock;
    PEER::SCRIPT script = Accepting(1, true);
    // Step 0 is the greeting, so the extra exchange lands right after it: the first command gets
    // the 500 and the script's own 250 then answers HELO.
    script.insert(script.begin() + 1, {Hear(), Say("500 command 'EHLO' not recognized\r\n")});
    PEER peer({script});
    RUN run(peer.port(), "<RECIPIENTS><RECIP Address=\"a@x\"/></RECIPIENTS>");
    run.Set(SendMailAttrSender, "s@x");
    run.Set(SendMailAttrUserId, "joe");
    run.SetPassword("s3cret");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultOk);
    // A refused EHLO goes unreported once HELO has been accepted.
    EXPECT_FALSE(run.owner.Has("MailServerResponse"));
    // The login is sent although the reply to HELO offered no AUTH; having credentials is enough.
    EXPECT_EQ(peer.received(0).find("EHLO [127.0.0.1]\r\nHELO [127.0.0.1]\r\nAUTH PLAIN am9lAGpvZQBzM2NyZXQ=\r\n"
                                    "MAIL FROM: <s@x>\r\n"),
              0u);
}

TEST(SendMail, MissingSenderStopsTheChainWithoutAConnection) {
    pooltest::ReportLog log;
    PEER peer(std::vector<PEER::SCRIPT>{});
    RUN run(peer.port(), kRecipients);
    // No variable of this name is set, so the sender is empty once expanded, though the attribute
    // itself is not.
    run.Set(SendMailAttrSender, "{Nobody}");
    run.Go();
    // A missing sender answers PollStop, unlike a failed delivery, which answers PollEnd with an
    // error result.
    EXPECT_EQ(run.state, PollStop);
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    EXPECT_EQ(mailtest::MessageKeys(log), std::vector<std::string>{"MissingSender"});
    EXPECT_EQ(peer.accepted(), 0);
    EXPECT_FALSE(run.owner.Has("ThreadEnd"));
}

TEST(SendMail, NoServerGivesResponseZero) {
    pooltest::ReportLog log;
    // Relies on nothing listening on port 1 of the loopback address.
    RUN run(1, kRecipients);
    run.Set(SendMailAttrSender, "s@x");
    run.Go();
    EXPECT_EQ(run.state, PollEnd);
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    EXPECT_EQ(run.Long("ServerResponse"), 0);
    EXPECT_EQ(run.Long("SuccRecipients"), 0);
    // The recipients are counted even though no connection came about.
    EXPECT_EQ(run.Long("TotalRecipients"), 3);
    EXPECT_EQ(mailtest::MessageKeys(log), std::vector<std::string>{"ConnectFailed"});
}

TEST(SendMail, AnEmptyRecipientLineEndsTheCommands) {
    WINSOCK_SESSION winsock;
    // Scripted for one RCPT only, because the row after a@x has no address.
    PEER peer({Accepting(1)});
    RUN run(peer.port(), "");
    run.Set(SendMailAttrSender, "s@x");
    // A row without an address ends the commands; it and the rows after it
    // are counted all the same.
    std::string element = "<SEND-MAIL><Server>127.0.0.1</Server><Port>" + std::to_string(peer.port()) +
                          "</Port><RECIPIENTS><RECIP Address=\"a@x\"/><RECIP/><RECIP Name=\"N\"/>"
                          "<RECIP Address=\"d@x\"/></RECIPIENTS></SEND-MAIL>";
    // A second load into the same action. The sender set before it must survive, as the element
    // names none and a run without one would never connect.
    ASSERT_TRUE(actiontest::LoadObject(&run.action, element));
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    EXPECT_EQ(run.Long("SuccRecipients"), 1);
    EXPECT_EQ(run.Long("TotalRecipients"), 4);
    std::string got = peer.received(0);
    EXPECT_EQ(got.find("RCPT TO: <d@x>"), std::string::npos);
    // The To header stops at the same row as the commands. The two spaces are the one after the
    // colon and the one between the empty name and the address.
    EXPECT_NE(got.find("To:  <a@x>\r\nSubject: "), std::string::npos);
}

TEST(SendMail, AttachmentsAsPartsAndAMissingOne) {
    WINSOCK_SESSION winsock;
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.join("data.bin"), "abc");
    {
        PEER peer({Accepting(1)});
        RUN run(peer.port(), "<RECIPIENTS><RECIP Address=\"a@x\"/></RECIPIENTS>");
        run.Set(SendMailAttrSender, "s@x");
        // The list takes one path to a line; the line break at the end must not count as a
        // further, empty path.
        run.Set(SendMailAttrAttachment, (dir.join("data.bin") + "\n").c_str());
        run.Go();
        EXPECT_EQ(run.context.ResultCode(), ResultOk);
        std::string got = peer.received(0);
        size_t boundary = got.find("boundary=\"Boundary_");
        ASSERT_NE(boundary, std::string::npos);
        // Skips the 10 characters up to and including the quote, then takes the 17 of the
        // boundary: the 9 of its fixed start and 8 more.
        std::string name = got.substr(boundary + 10, 17);
        // Equal positions mean that the MIME header follows DATA directly.
        EXPECT_EQ(got.find("DATA\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n"), got.find("DATA\r\n"));
        // The closing boundary comes right after the one part, which shows that no second
        // attachment was made of the trailing line break.
        EXPECT_NE(got.find("\r\n--" + name + "\r\nContent-Type: application/octet-stream\r\n"
                           "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n\r\nYWJj\r\n--" + name + "--\r\n\r\n.\r\n"),
                  std::string::npos);
    }
    // A file that cannot be read, or a path that a line from outside leads
    // out of the pool's folder, ends the mail before its final dot.
    const struct {
        std::string attachment;
        const char* key;
        std::string insert;
    } failures[] = {
        {dir.join("missing.txt"), "SendingFile", dir.join("missing.txt")},
        {"{Dir}\\{Line}", "PathLeavesFolder", dir.path() + "\\..\\secret.txt"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.key);
        // The script stops after the 354, since both failures arise while the message is being
        // sent.
        PEER peer({{Say("220 ready\r\n"), Hear(), Say("250 hi\r\n"), Hear(), Say("250 ok\r\n"), Hear(),
                    Say("250 ok\r\n"), Hear(), Say("354 go\r\n")}});
        RUN run(peer.port(), "<RECIPIENTS><RECIP Address=\"a@x\"/></RECIPIENTS>");
        run.Set(SendMailAttrSender, "s@x");
        run.Set(SendMailAttrAttachment, f.attachment.c_str());
        run.context.SetTextVariable("Dir", dir.path().c_str());
        // Only this half of the path is marked as coming from outside. Joined to the folder it
        // would climb one level up, which such a value may not do.
        run.context.SetTextVariable("Line", "..\\secret.txt", OriginOutside);
        run.Go();
        EXPECT_EQ(run.context.ResultCode(), ResultError);
        // The 354 was the last reply, yet a failure on the sending side leaves 0 here.
        EXPECT_EQ(run.Long("ServerResponse"), 0);
        std::vector<actiontest::REPORT> failed = run.owner.WithKey(f.key);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].inserts[0], f.insert);
        std::string got = peer.received(0);
        // Without the final dot the server has no complete message to deliver, so a mail lacking
        // its attachment does not go out.
        EXPECT_EQ(got.find("\r\n.\r\n"), std::string::npos);
        EXPECT_EQ(got.find("QUIT"), std::string::npos);
        // The path is checked before the part's header is written, so not even the file name
        // reaches the server.
        EXPECT_EQ(got.find("secret.txt"), std::string::npos);
    }
}

// Gives a test its own settings tree under the machine hive for as long as the object lives.
// Creating keys there takes administrative rights.
class REGISTRY_ROOT {
public:
    REGISTRY_ROOT() {
        // Clears what an aborted earlier run may have left; a key that does not exist is no error
        // here.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRoot);
        SetRegistryRoot(kRoot);
    }
    ~REGISTRY_ROOT() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRoot); }
    // A failed ASSERT leaves only this method, so the calling test goes on without the value.
    void Write(const char* subKey, const char* name, const char* value) {
        std::string path = std::string(kRoot) + "\\" + subKey;
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size includes the terminating null, as REG_SZ data requires; an empty value is
        // stored as 1 byte.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), strlen(value) + 1);
        RegCloseKey(key);
    }

private:
    static constexpr const char* kRoot = "Software\\PlmSendMailTest";
};

// A user id without a password counts as incomplete, and then the stored pair replaces both
// halves: the login uses reg, not own. A stored password works protected or plain, with the same
// AUTH line. With an empty stored user there is no login at all, and the mail is still sent.
TEST(SendMail, IncompleteOwnCredentialsComeFromTheSettings) {
    WINSOCK_SESSION winsock;
    struct CASE {
        const char* storedUser;
        bool protect;
        const char* storedPassword;
        const char* authLine;  // null: no AUTH
    } cases[] = {
        {"reg", true, "pw", "AUTH PLAIN cmVnAHJlZwBwdw==\r\n"},
        {"reg", false, "pw", "AUTH PLAIN cmVnAHJlZwBwdw==\r\n"},
        {"", false, "", nullptr},
    };
    for (const CASE& c : cases) {
        // Created anew for each case, so no stored value carries over to the next.
        REGISTRY_ROOT root;
        root.Write("Mailserver", "UserId", c.storedUser);
        char stored[kProtectedTextCapacity];
        if (c.protect) {
            ASSERT_EQ(ProtectText(c.storedPassword, stored, sizeof stored), 0);
        } else {
            CopyBounded(stored, c.storedPassword, sizeof stored);
        }
        root.Write("Mailserver", "Password", stored);
        // The script expects a login only where the case does; otherwise its replies would answer
        // the wrong commands.
        PEER peer({Accepting(1, c.authLine != nullptr)});
        RUN run(peer.port(), "<RECIPIENTS><RECIP Address=\"a@x\"/></RECIPIENTS>");
        run.Set(SendMailAttrSender, "s@x");
        // The password is left unset on purpose, which is what makes the pair incomplete.
        run.Set(SendMailAttrUserId, "own");
        run.Go();
        EXPECT_EQ(run.context.ResultCode(), ResultOk) << c.storedUser << c.protect;
        std::string got = peer.received(0);
        if (c.authLine != nullptr) {
            EXPECT_NE(got.find(c.authLine), std::string::npos) << got;
        } else {
            EXPECT_EQ(got.find("AUTH"), std::string::npos);
        }
    }
}

// A server that stalls and keeps its connection open holds the run for its
// time-out and the short drain of a failed dialogue, no more.
TEST(SendMail, StalledServerEndsWithinItsTimeoutAndTheDrain) {
    WINSOCK_SESSION winsock;
    // The silence of 6.5 s outlasts the 4.5 s allowed below, so a run that merely waited for the
    // peer to close would fail the test.
    PEER peer({{Say("220 ready\r\n"), Hear(), PEER::Pause(6500), PEER::Close()}});
    RUN run(peer.port(), "<RECIPIENTS><RECIP Address=\"a@x\"/></RECIPIENTS>");
    run.Set(SendMailAttrSender, "s@x");
    run.Set(SendMailAttrTimeout, "1");
    const DWORD begin = GetTickCount();
    run.Go();
    // Unsigned subtraction stays right even if the tick count wraps between the two readings.
    const DWORD elapsed = GetTickCount() - begin;
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    // Time-out 1 s, drain at most 2 s; generous for a loaded machine.
    EXPECT_LT(elapsed, 4500u);
}

TEST(SendMail, KillWhileTheServerIsSilent) {
    WINSOCK_SESSION winsock;
    // The peer sends no greeting, so the worker is waiting for the first reply when the stop
    // arrives.
    PEER peer({{PEER::Pause(3000)}});
    RUN run(peer.port(), kRecipients);
    run.Set(SendMailAttrSender, "s@x");
    // Far longer than the test should take, so that the stop and not the time-out ends the run.
    run.Set(SendMailAttrTimeout, "60");
    run.action.Execute(&run.context);
    // Makes sure the worker is under way; otherwise the stop could come before it had begun.
    ASSERT_TRUE(actiontest::WaitForReport(&run.owner, "ThreadBegin"));
    run.action.Kill();
    // No waiting is needed: Kill returns only once the run is over.
    EXPECT_EQ(run.action.Poll(), PollEnd);
    EXPECT_TRUE(run.owner.Has("ThreadKilled"));
    // A stopped run loses its results, so no statistics are reported.
    EXPECT_FALSE(run.owner.Has("StatsMail"));
}

}  // namespace
