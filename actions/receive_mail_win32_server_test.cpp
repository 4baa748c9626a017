// RECEIVE-MAIL against dovecot, and a mail that SEND-MAIL hands to aiosmtpd
// fetched from dovecot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "actions/mail_test_support_win32.h"
#include "actions/receive_mail.h"
#include "actions/send_mail.h"
#include "engine/run_context.h"
#include "netlib/smtp_peers_test_support.h"

namespace {

struct RECEIVE {
    // Declared before action, which is given its address: members are destroyed in reverse order,
    // so the log outlives the action and its worker.
    actiontest::REPORT_LOG owner;
    ACTION_RECEIVE_MAIL action{&owner};
    RUN_CONTEXT context;

    RECEIVE(const char* account, const char* password, const std::string& extra) {
        std::string element = "<RECEIVE-MAIL><Host>127.0.0.1</Host><Port>" + std::to_string(mailpeers::kPop3Port) +
                              "</Port><Account>" + account + "</Account><Timeout>10</Timeout>"
                              "<CreateVars>1</CreateVars>" + extra + "</RECEIVE-MAIL>";
        EXPECT_TRUE(actiontest::LoadObject(&action, element));
        // SetAttributeText takes a password in scrambled form, so the plain one is converted
        // first.
        char scrambled[50];
        GetPasswordAttribute(password, scrambled, sizeof scrambled);
        action.SetAttributeText(ReceiveMailAttrPassword, scrambled);
    }
    int Next() { return mailtest::PollPastBusy(&action); }
    std::string Whole(const char* name) { return mailtest::WholeText(&context, name); }
    // Every mail of the mailbox, in order, as RawMail gave it.
    std::vector<std::string> All() {
        std::vector<std::string> mails;
        // RawMail is read before the next Poll can replace it. The closing PollEnd brings no mail,
        // since MultiExecute stays at 1. A failed login gives an empty list too, but with
        // ResultError.
        action.Execute(&context);
        while (Next() == PollMulti) mails.push_back(Whole("RawMail"));
        return mails;
    }
};

TEST(ReceiveMailServer, LargeMailArrivesByteExactAndStays) {
    WINSOCK_SESSION winsock;
    const std::string expected = mailpeers::LargeMail();
    // The second login finds the mail again only if the first one did not delete it.
    for (int run = 0; run < 2; ++run) {
        RECEIVE receive(mailpeers::kLargeAccount, mailpeers::kLargePassword, "<DeleteAfter>0</DeleteAfter>");
        std::vector<std::string> mails = receive.All();
        EXPECT_EQ(receive.context.ResultCode(), ResultOutOfData);
        ASSERT_EQ(mails.size(), 1u) << run;
        EXPECT_EQ(mails[0].size(), expected.size()) << run;
        // Compared as a bool, because EXPECT_EQ would print the mails on a failure.
        EXPECT_TRUE(mails[0] == expected) << run;
    }
}

// Dot lines survive the way out through SEND-MAIL and aiosmtpd and the way
// in through dovecot and RECEIVE-MAIL; the fetched mail is deleted.
TEST(ReceiveMailServer, MailSentThroughTheSmtpPeerIsFetchedAndDeleted) {
    WINSOCK_SESSION winsock;
    // The tick count tells this run's mail from one that an earlier run left in the mailbox.
    const std::string subject = "round trip " + std::to_string(GetTickCount());
    {
        actiontest::REPORT_LOG owner;
        ACTION_SEND_MAIL send(&owner);
        std::string element = "<SEND-MAIL><Server>127.0.0.1</Server><Port>" +
                              std::to_string(mailpeers::kSmtpAuthPort) +
                              "</Port><Timeout>5</Timeout><Sender>from@mail.test</Sender><RECIPIENTS><RECIP Address=\"" +
                              mailpeers::kDeliveryRecipient + "\"/></RECIPIENTS></SEND-MAIL>";
        ASSERT_TRUE(actiontest::LoadObject(&send, element));
        send.SetAttributeText(SendMailAttrSubject, subject.c_str());
        // Without dot stuffing the lone dot would end the SMTP data early, and ..x would lose a
        // dot.
        send.SetAttributeText(SendMailAttrBody, "first\n.\n..x\nlast");
        send.SetAttributeText(SendMailAttrUserId, mailpeers::kSmtpUser);
        char scrambled[100];
        GetPasswordAttribute(mailpeers::kSmtpPassword, scrambled, sizeof scrambled);
        send.SetAttributeText(SendMailAttrPassword, scrambled);
        RUN_CONTEXT context;
        send.Execute(&context);
        ASSERT_EQ(actiontest::WaitForEnd(&send), PollEnd);
        ASSERT_EQ(context.ResultCode(), ResultOk);
    }
    // aiosmtpd writes the mail into the maildir right after it has answered.
    std::vector<std::string> mails;
    std::string mine;
    // At most 49 pauses of 100 ms, about 5 s. Each attempt logs in anew, because a POP3 session
    // shows the mailbox as it was at login. Each also deletes what it fetches, DeleteAfter being 1
    // by default, so the mail has to be kept the first time it is seen.
    for (int attempt = 0; attempt < 50 && mine.empty(); ++attempt) {
        if (attempt > 0) Sleep(100);
        RECEIVE receive(mailpeers::kDeliveryAccount, mailpeers::kDeliveryPassword, "");
        for (const std::string& mail : receive.All())
            if (mail.find("Subject: " + subject + "\r\n") != std::string::npos) mine = mail;
    }
    ASSERT_FALSE(mine.empty());
    // The bare line feeds of the body arrive as CRLF, with one more at the end.
    EXPECT_NE(mine.find("\r\n\r\nfirst\r\n.\r\n..x\r\nlast\r\n"), std::string::npos) << mine;
    // The worker awaits the reply to QUIT before it ends, so the deletion is settled by this
    // login.
    RECEIVE again(mailpeers::kDeliveryAccount, mailpeers::kDeliveryPassword, "");
    for (const std::string& mail : again.All()) EXPECT_EQ(mail.find(subject), std::string::npos);
}

}  // namespace
