#include "actions/receive_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "actions/mail_test_support_win32.h"
#include "engine/link.h"
#include "engine/plug.h"
#include "engine/run_context.h"
#include "engine/run_entry.h"
#include "engine/task_pool.h"
#include "netlib/smtp_peers_test_support.h"

namespace {

using mailtest::Hear;
using mailtest::PEER;
using mailtest::Say;

std::string Element(int port, const std::string& extra) {
    return "<RECEIVE-MAIL><Host>127.0.0.1</Host><Port>" + std::to_string(port) +
           "</Port><Account>joe</Account><Timeout>1</Timeout>" + extra + "</RECEIVE-MAIL>";
}

PEER::SCRIPT Login() {
    return {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK in\r\n")};
}

// A message as a POP3 server sends it: every line that begins with a dot
// gets a second one.
std::string Stuffed(const std::string& message) {
    std::string wire;
    bool lineStart = true;
    for (char c : message) {
        if (lineStart && c == '.') wire += '.';
        wire += c;
        lineStart = c == '\n';
    }
    return wire;
}

// A mailbox of messages, each fetched and deleted, then the end and QUIT.
PEER::SCRIPT Mailbox(const std::vector<std::string>& messages, bool deleteAfter) {
    PEER::SCRIPT s = Login();
    for (const std::string& m : messages) {
        s.push_back(Hear());
        s.push_back(Say("+OK " + std::to_string(m.size()) + " octets\r\n" + Stuffed(m) + ".\r\n"));
        if (deleteAfter) {
            s.push_back(Hear());
            s.push_back(Say("+OK deleted\r\n"));
        }
    }
    s.push_back(Hear());
    s.push_back(Say("-ERR no such message\r\n"));
    s.push_back(Hear());
    s.push_back(Say("+OK bye\r\n"));
    return s;
}

// The login and one retrieval answered with reply (message included),
// then the DELE answered.
PEER::SCRIPT Retrieval(const std::string& reply) {
    PEER::SCRIPT s = Login();
    for (const PEER::STEP& step : {Hear(), Say(reply), Hear(), Say("+OK\r\n")}) s.push_back(step);
    return s;
}

struct RUN {
    actiontest::REPORT_LOG owner;
    ACTION_RECEIVE_MAIL action{&owner};
    RUN_CONTEXT context;
    explicit RUN(const std::string& element) { EXPECT_TRUE(actiontest::LoadObject(&action, element)); }
    std::string Text(const char* name) {
        char text[2000];
        context.GetVariableText(name, text, sizeof text);
        return text;
    }
    std::string Whole(const char* name) { return mailtest::WholeText(&context, name); }
    int Next() { return mailtest::PollPastBusy(&action); }
};

TEST(ReceiveMail, MessagesOnePerPollEachDeleted) {
    WINSOCK_SESSION winsock;
    mailtest::TRACE_LOG trace;
    const std::vector<std::string> messages = {"Subject: 1\r\n\r\none\r\n", ".x\r\n..\r\n", "three\r\n"};
    PEER peer({Mailbox(messages, true)});
    RUN run(Element(peer.port(), "<Password>" + std::string() + "</Password>"));
    char scrambled[50];
    GetPasswordAttribute("pw", scrambled, sizeof scrambled);
    run.action.SetAttributeText(ReceiveMailAttrPassword, scrambled);
    run.action.Execute(&run.context);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(run.Next(), PollMulti) << i;
        EXPECT_EQ(run.Text("MailNr"), std::to_string(i + 1));
        EXPECT_EQ(run.Text("RawMail"), messages[static_cast<size_t>(i)]);
        EXPECT_EQ(run.context.ResultCode(), ResultOk);
        VARIABLE* raw = run.context.FindVariable("RawMail");
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->Origin(), OriginOutside);
    }
    EXPECT_EQ(run.Next(), PollEnd);
    EXPECT_EQ(run.context.ResultCode(), ResultOutOfData);
    EXPECT_EQ(run.Text("MailNr"), "3");
    EXPECT_EQ(run.Next(), PollEnd);
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS pw\r\nRETR 1\r\nDELE 1\r\nRETR 2\r\nDELE 2\r\n"
                                "RETR 3\r\nDELE 3\r\nRETR 4\r\nQUIT\r\n");
    std::string shown = trace.text();
    EXPECT_NE(shown.find("C: PASS\r\n"), std::string::npos);
    EXPECT_EQ(shown.find("pw"), std::string::npos);
    EXPECT_EQ(shown.find("one"), std::string::npos);
    EXPECT_TRUE(run.owner.Has("CloseTcpConnection"));
}

TEST(ReceiveMail, MailboxVariants) {
    WINSOCK_SESSION winsock;
    struct CASE {
        const char* name;
        PEER::SCRIPT script;
        std::string extra;
        int firstPoll;
        int32_t result;
        std::string mailNr;
        std::string rawMail;
        std::string commands;
    } cases[] = {
        {"empty", Mailbox({}, true), "", PollEnd, ResultOutOfData, "0", "",
         "USER joe\r\nPASS \r\nRETR 1\r\nQUIT\r\n"},
        {"first only", Mailbox({"a\r\n"}, true), "<MultiExecute>0</MultiExecute>", PollEnd, ResultOk, "1",
         "a\r\n", "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\nQUIT\r\n"},
        {"kept", Mailbox({"a\r\n"}, false), "<DeleteAfter>0</DeleteAfter>", PollMulti, ResultOk, "1",
         "a\r\n", "USER joe\r\nPASS \r\nRETR 1\r\n"},
        // Whatever size the server announces, or none, the message is read
        // to its terminating line, unstuffed, and deleted once read whole.
        {"no size", Retrieval("+OK\r\nbody\r\n.\r\n"), "", PollMulti, ResultOk, "1", "body\r\n",
         "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\n"},
        {"negative size", Retrieval("+OK -5\r\nbody\r\n.\r\n"), "", PollMulti, ResultOk, "1", "body\r\n",
         "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\n"},
        {"size too small", Retrieval("+OK 3\r\nabcdef\r\n..\r\n.\r\n"), "", PollMulti, ResultOk, "1",
         "abcdef\r\n.\r\n", "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\n"},
        {"size too large", Retrieval("+OK 900\r\nab\r\n.\r\n"), "", PollMulti, ResultOk, "1", "ab\r\n",
         "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\n"},
        // A message that stops short of its terminating line was not read
        // whole: no DELE, and the QUIT keeps nothing of it from the server.
        {"short message", {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                           Say("+OK 2\r\nab\r\n"), PEER::Pause(1800), Hear(), Say("+OK\r\n")},
         "", PollEnd, ResultOutOfData, "0", "", "USER joe\r\nPASS \r\nRETR 1\r\nQUIT\r\n"},
        {"sizeless short message", {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                                    Say("+OK\r\nab\r\n."), PEER::Pause(1800), Hear(), Say("+OK\r\n")},
         "", PollEnd, ResultOutOfData, "0", "", "USER joe\r\nPASS \r\nRETR 1\r\nQUIT\r\n"},
        {"refused delete", {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                            Say("+OK 3\r\nab\r\n.\r\n"), Hear(), Say("-ERR locked\r\n")},
         "", PollEnd, ResultOutOfData, "0", "", "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\n"},
        // The server stalls in mid-message longer than the time-out: the
        // message is not deleted.
        {"stall", {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                   Say("+OK 20\r\npart"), PEER::Pause(1800), Say("\r\n.\r\n"), Hear(), Say("+OK\r\n")},
         "", PollEnd, ResultOutOfData, "0", "", "USER joe\r\nPASS \r\nRETR 1\r\nQUIT\r\n"},
        // A server that does not stuff its dots: the message seems to end
        // early, and the rest stands where the answer to DELE would come.
        // Nothing is delivered and nothing deleted, not even by a QUIT.
        {"bytes behind the end",
         {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(),
          Say("+OK\r\nfirst part\r\n.\r\n+OK this line follows the bare dot\r\n"), Hear(), Say("+OK\r\n"),
          Hear(), Say("+OK\r\n")},
         "", PollEnd, ResultError, "", "", "USER joe\r\nPASS \r\nRETR 1\r\n"},
    };
    for (const CASE& c : cases) {
        pooltest::ReportLog log;
        PEER peer({c.script});
        RUN run(Element(peer.port(), c.extra));
        run.action.Execute(&run.context);
        EXPECT_EQ(run.Next(), c.firstPoll) << c.name;
        EXPECT_EQ(run.context.ResultCode(), c.result) << c.name;
        EXPECT_EQ(run.Text("MailNr"), c.mailNr) << c.name;
        EXPECT_EQ(run.Text("RawMail"), c.rawMail) << c.name;
        run.action.Kill();
        // The QUIT of a run's one mail goes out from Poll without waiting.
        std::string got = peer.received(0);
        for (int wait = 0; wait < 100 && got.compare(0, c.commands.size(), c.commands) != 0; ++wait) {
            Sleep(20);
            got = peer.received(0);
        }
        EXPECT_EQ(got.substr(0, c.commands.size()), c.commands) << c.name;
        if (c.result == ResultOutOfData) {
            EXPECT_EQ(got.find("DELE"), c.commands.find("DELE")) << c.name;
        }
        if (std::string(c.name) == "bytes behind the end") {
            Sleep(300);
            EXPECT_EQ(peer.received(0), c.commands);
            EXPECT_EQ(run.owner.WithKey("MailFramingBroken").size(), 1u);
        }
        if (std::string(c.name) == "stall") {
            EXPECT_EQ(mailtest::MessageKeys(log), std::vector<std::string>{"ConnectionTimeout"});
        }
        if (std::string(c.name) == "refused delete") {
            std::vector<actiontest::REPORT> r = run.owner.WithKey("POP3ServerResponse");
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].inserts[0], "-ERR locked");
            EXPECT_EQ(r[0].inserts[1], "DELE");
        }
    }
}

// A mail of 2 MB with a 20,000-character header line and lines that begin
// with dots arrives byte for byte, the stuffing removed.
TEST(ReceiveMail, LargeMailArrivesByteExact) {
    WINSOCK_SESSION winsock;
    const std::string message = mailpeers::LargeMail();
    PEER peer({Mailbox({message}, true)});
    RUN run(Element(peer.port(), "<Timeout>10</Timeout>"));
    run.action.Execute(&run.context);
    ASSERT_EQ(run.Next(), PollMulti);
    const std::string raw = run.Whole("RawMail");
    EXPECT_EQ(raw.size(), message.size());
    EXPECT_TRUE(raw == message);
    EXPECT_EQ(run.Next(), PollEnd);
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\nRETR 2\r\nQUIT\r\n");
}

// A message over the cap is read to its end and left on the server; the
// next one is delivered as the first mail of the run.
TEST(ReceiveMail, MessageOverTheCapStaysOnTheServer) {
    WINSOCK_SESSION winsock;
    PEER::SCRIPT script = Login();
    for (const PEER::STEP& step : {Hear(), Say("+OK 14\r\nmuch too big\r\n.\r\n"), Hear(),
                                   Say("+OK 7\r\nsmall\r\n.\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                                   Say("-ERR no such message\r\n"), Hear(), Say("+OK bye\r\n")})
        script.push_back(step);
    PEER peer({script});
    RUN run(Element(peer.port(), ""));
    run.action.SetMessageCapForTesting(10);
    run.action.Execute(&run.context);
    ASSERT_EQ(run.Next(), PollMulti);
    EXPECT_EQ(run.Text("MailNr"), "1");
    EXPECT_EQ(run.Text("RawMail"), "small\r\n");
    std::vector<actiontest::REPORT> r = run.owner.WithKey("MailTooLarge");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].inserts[0], "1");
    EXPECT_EQ(r[0].inserts[1], "10");
    EXPECT_EQ(run.Next(), PollEnd);
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS \r\nRETR 1\r\nRETR 2\r\nDELE 2\r\nRETR 3\r\nQUIT\r\n");
}

// A peer that stalls in mid-message and keeps its connection open holds the
// run for its time-out and the short drain of a failed dialogue, no more.
TEST(ReceiveMail, StalledPeerEndsWithinItsTimeoutAndTheDrain) {
    WINSOCK_SESSION winsock;
    PEER::SCRIPT script = Login();
    for (const PEER::STEP& step : {Hear(), Say("+OK 20\r\npart"), PEER::Pause(6500), PEER::Close()})
        script.push_back(step);
    PEER peer({script});
    RUN run(Element(peer.port(), ""));
    const DWORD begin = GetTickCount();
    run.action.Execute(&run.context);
    EXPECT_EQ(run.Next(), PollEnd);
    const DWORD elapsed = GetTickCount() - begin;
    EXPECT_EQ(run.context.ResultCode(), ResultOutOfData);
    // Time-out 1 s, drain at most 2 s; generous for a loaded machine.
    EXPECT_LT(elapsed, 4500u);
    EXPECT_EQ(peer.received(0).find("DELE"), std::string::npos);
}

TEST(ReceiveMail, RefusedLoginEndsWithErrorAndNoQuit) {
    WINSOCK_SESSION winsock;
    struct CASE {
        PEER::SCRIPT script;
        const char* step;
    } cases[] = {
        {{Say("-ERR busy\r\n")}, "connect"},
        {{Say("+OK\r\n"), Hear(), Say("-ERR who\r\n")}, "USER"},
        {{Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("-ERR wrong password\r\n")}, "PASS"},
        {{Say("+OK\r\n"), Hear(), Say("+O"), PEER::Close()}, "USER"},
    };
    for (const CASE& c : cases) {
        PEER peer({c.script});
        RUN run(Element(peer.port(), ""));
        run.action.Execute(&run.context);
        EXPECT_EQ(run.Next(), PollEnd);
        EXPECT_EQ(run.context.ResultCode(), ResultError) << c.step;
        std::vector<actiontest::REPORT> r = run.owner.WithKey("POP3ServerResponse");
        ASSERT_EQ(r.size(), 1u) << c.step;
        EXPECT_EQ(r[0].inserts[1], c.step);
        EXPECT_EQ(run.Next(), PollEnd);
        EXPECT_EQ(peer.received(0).find("QUIT"), std::string::npos);
    }
}

// The dialogue runs on the worker: while a server trickles a mail, every
// Poll answers at once, so the service thread goes on ticking the other task
// pools; a stop in mid-retrieval ends the login within the stop bound and
// without QUIT, so the server deletes nothing of it.
TEST(ReceiveMail, RetrievalLeavesTheServiceThreadFreeAndAStopDeletesNothing) {
    WINSOCK_SESSION winsock;
    PEER::SCRIPT script = Login();
    for (const PEER::STEP& step : {Hear(), Say("+OK\r\nfirst\r\n.\r\n"), Hear(), Say("+OK\r\n"), Hear(),
                                   Say("+OK\r\n")})
        script.push_back(step);
    for (int i = 0; i < 6; ++i) {
        script.push_back(PEER::Pause(400));
        script.push_back(Say("piece " + std::to_string(i) + "\r\n"));
    }
    script.push_back(PEER::Pause(4000));
    PEER peer({script});
    RUN run(Element(peer.port(), "<Timeout>10</Timeout>"));
    run.action.Execute(&run.context);
    ASSERT_EQ(run.Next(), PollMulti);
    EXPECT_EQ(run.Text("RawMail"), "first\r\n");

    DWORD longestPoll = 0;
    int busyAnswers = 0;
    const DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 2500) {
        const DWORD before = GetTickCount();
        if (run.action.Poll() == PollBusy) ++busyAnswers;
        const DWORD took = GetTickCount() - before;
        if (took > longestPoll) longestPoll = took;
        Sleep(10);
    }
    EXPECT_GT(busyAnswers, 50);
    EXPECT_LT(longestPoll, 250u);

    const DWORD stop = GetTickCount();
    run.action.Kill();
    EXPECT_LT(GetTickCount() - stop, THREADED_ACTION::kStopWaitMs);
    EXPECT_EQ(run.action.Poll(), PollEnd);
    EXPECT_FALSE(run.owner.Has("ThreadKilled"));
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\nRETR 2\r\n");
}

// Without MultiExecute the one mail is the run's only once Poll takes the
// worker's end: a stop that comes first sends no QUIT, so the server keeps
// the mail it was told to delete.
TEST(ReceiveMail, AStopBeforeTheEndIsTakenDeletesNothing) {
    WINSOCK_SESSION winsock;
    PEER peer({Mailbox({"a\r\n"}, true)});
    RUN run(Element(peer.port(), "<MultiExecute>0</MultiExecute>"));
    run.action.Execute(&run.context);
    for (int wait = 0; wait < 250 && peer.received(0).find("DELE 1\r\n") == std::string::npos; ++wait) Sleep(20);
    // Time for the worker to read the DELE's answer and end.
    Sleep(500);
    run.action.Kill();
    Sleep(300);
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\n");
}

// While one run is delivering, the start test of a second pending run of
// the same object must neither fetch nor delete a message of the first.
TEST(ReceiveMail, PendingRunWaitsForTheDeliveringOne) {
    WINSOCK_SESSION winsock;
    PEER peer({Mailbox({"a\r\n", "b\r\n"}, true), Mailbox({}, true)});
    TASK_POOL pool;
    ACTION_RECEIVE_MAIL* action = new ACTION_RECEIVE_MAIL(&pool);
    ASSERT_TRUE(actiontest::LoadObject(action, Element(peer.port(), "")));
    pool.AddObject(action);
    ASSERT_EQ(pool.EnqueueRun(action, nullptr), 0);
    ASSERT_EQ(pool.EnqueueRun(action, nullptr), 0);
    const DWORD begin = GetTickCount();
    while (peer.received(1).find("QUIT") == std::string::npos && GetTickCount() - begin < 20000) {
        pool.TickTaskPool();
        Sleep(2);
    }
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS \r\nRETR 1\r\nDELE 1\r\nRETR 2\r\nDELE 2\r\n"
                                "RETR 3\r\nQUIT\r\n");
    EXPECT_EQ(peer.received(1), "USER joe\r\nPASS \r\nRETR 1\r\nQUIT\r\n");
    pool.StopTaskPool();
}

// A pool in which every run of a mail goes on into an action that takes many
// ticks, one run at a time.
struct MAILS_INTO_A_SLOW_RUN {
    pooltest::ReportLog log;
    TASK_POOL pool;
    ACTION_RECEIVE_MAIL* action = new ACTION_RECEIVE_MAIL(&pool);
    pooltest::SCRIPTED_ACTION* slow =
        new pooltest::SCRIPTED_ACTION(&pool, "Slow", std::vector<int>(100, PollBusy), true);

    MAILS_INTO_A_SLOW_RUN() {
        pool.AddObject(action);
        pool.AddObject(slow);
    }
    // Loads the action, links it to the slow one and queues its run.
    bool Start(int port, const std::string& extra) {
        if (!actiontest::LoadObject(action, Element(port, extra))) return false;
        OBJECT_PLUG* out = new OBJECT_PLUG(PlugOut, 0, 0, 2, -1);
        action->AddPlug(out);
        pool.AddLink(new OBJECT_LINK(out, slow->In()));
        return pool.StartTaskPool() == 0 && pool.EnqueueRun(action, nullptr) == 0;
    }
    bool SlowQueued() const {
        for (RUN_ENTRY* e = pool.FirstEntry(); e != nullptr; e = e->Next())
            if (e->Object() == slow) return true;
        return false;
    }
};

// The QUIT that deletes the login's mails waits until the runs they started
// have ended, and the next mail is fetched only while few runs are
// unfinished; a stop before the end sends no QUIT, so the server keeps all.
TEST(ReceiveMail, TheQuitWaitsForTheRunsOfTheMails) {
    WINSOCK_SESSION winsock;
    const std::vector<std::string> mails = {"1\r\n", "2\r\n", "3\r\n", "4\r\n", "5\r\n", "6\r\n"};
    const int held = ACTION_RECEIVE_MAIL::kRunsBeforeNextMail;
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst);
        PEER peer({Mailbox(mails, true)});
        MAILS_INTO_A_SLOW_RUN run;
        ASSERT_TRUE(run.Start(peer.port(), ""));
        TASK_POOL& pool = run.pool;
        pooltest::SCRIPTED_ACTION* slow = run.slow;
        bool slowQueuedAtQuit = false;
        bool fetchedAhead = false;
        const std::string lastHeld = "DELE " + std::to_string(held) + "\r\n";
        const std::string beyond = "RETR " + std::to_string(held + 1) + "\r\n";
        int ticksSinceHeld = -1;
        const DWORD begin = GetTickCount();
        for (bool quit = false; !quit && GetTickCount() - begin < 30000; Sleep(2)) {
            const std::string heard = peer.received(0);
            if (ticksSinceHeld < 0 && heard.find(lastHeld) != std::string::npos) ticksSinceHeld = 0;
            // While the first run is still busy, the login waits.
            if (ticksSinceHeld >= 0 && ticksSinceHeld < 20 && slow->contexts.size() == 1)
                fetchedAhead = fetchedAhead || heard.find(beyond) != std::string::npos;
            if (stopFirst && ticksSinceHeld == 20) break;
            quit = heard.find("QUIT") != std::string::npos;
            slowQueuedAtQuit = slowQueuedAtQuit || (quit && run.SlowQueued());
            pool.TickTaskPool();
            if (ticksSinceHeld >= 0) ++ticksSinceHeld;
        }
        EXPECT_FALSE(fetchedAhead);
        if (stopFirst) {
            ASSERT_EQ(slow->contexts.size(), 1u) << "the first run ended before the test looked";
            pool.StopTaskPool();
            Sleep(300);
            const std::string heard = peer.received(0);
            EXPECT_EQ(heard.find("RETR 5"), std::string::npos) << heard;
            EXPECT_EQ(heard.find("QUIT"), std::string::npos) << heard;
            continue;
        }
        EXPECT_FALSE(slowQueuedAtQuit);
        EXPECT_GE(slow->contexts.size(), mails.size());
        const std::string heard = peer.received(0);
        EXPECT_EQ(heard.substr(heard.size() - 14), "RETR 7\r\nQUIT\r\n");
        pool.StopTaskPool();
    }
}

// Without MultiExecute the one mail comes with the run's end: its QUIT, which
// deletes it, waits until the run that the end started has ended, and a stop
// before then sends none.
TEST(ReceiveMail, WithoutMultiExecuteTheQuitWaitsForTheRunsOfTheEnd) {
    WINSOCK_SESSION winsock;
    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst);
        PEER peer({Mailbox({"1\r\n", "2\r\n"}, true)});
        MAILS_INTO_A_SLOW_RUN run;
        ASSERT_TRUE(run.Start(peer.port(), "<MultiExecute>0</MultiExecute>"));
        TASK_POOL& pool = run.pool;
        pooltest::SCRIPTED_ACTION* slow = run.slow;
        bool quitWhileSlowRan = false;
        int ticksWithSlow = 0;
        bool quit = false;
        const DWORD begin = GetTickCount();
        for (; !quit && GetTickCount() - begin < 30000; Sleep(2)) {
            pool.TickTaskPool();
            quit = peer.received(0).find("QUIT") != std::string::npos;
            if (!run.SlowQueued()) continue;
            quitWhileSlowRan = quitWhileSlowRan || quit;
            if (stopFirst && ++ticksWithSlow == 20) break;
        }
        EXPECT_FALSE(quitWhileSlowRan);
        ASSERT_EQ(slow->contexts.size(), 1u);
        if (stopFirst) {
            pool.StopTaskPool();
            Sleep(300);
            EXPECT_EQ(peer.received(0).find("QUIT"), std::string::npos) << peer.received(0);
            continue;
        }
        EXPECT_TRUE(quit);
        const std::string heard = peer.received(0);
        EXPECT_EQ(heard.substr(heard.size() - 14), "DELE 1\r\nQUIT\r\n") << heard;
        pool.StopTaskPool();
    }
}

}  // namespace
