#include "actions/http_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "netlib/loopback_peer_win32.h"

namespace {

using PEER = LOOPBACK_PEER;

// One script serves one connection. The length is counted from body, so "hello {Secret}" goes out
// with Content-Length: 14. head carries the status line and any further header lines without a
// final line end, because Send adds it.
PEER::SCRIPT Answer(const std::string& head, const std::string& body = "") {
    return {PEER::ReadRequest(),
            PEER::Send(head + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body),
            PEER::Close()};
}

PEER::SCRIPT Redirect(const std::string& location) {
    return Answer("HTTP/1.0 302 Found\r\nLocation: " + location);
}

struct RUN {
    actiontest::REPORT_LOG owner;
    ACTION_HTTP_REQUEST action{&owner};
    RUN_CONTEXT context;
    int state = 0;
    // url may hold {Name} placeholders. They are expanded during Execute, so a test can still set
    // the variable in context after this constructor.
    RUN(const std::string& url, const char* timeout = "5") {
        action.SetAttributeText(HttpAttrUrl, url.c_str());
        action.SetAttributeText(HttpAttrTimeout, timeout);
    }
    // Execute returns while the request may still be running, so the wait must come before a test
    // looks at any output. KillDuringARequest calls Execute itself because it has to act before
    // the end.
    void Go() {
        action.Execute(&context);
        state = actiontest::WaitForEnd(&action);
    }
    std::string Text(const char* name) {
        char text[200];
        context.GetVariableText(name, text, sizeof text);
        return text;
    }
    // The level-3 reports, by key and inserts.
    std::vector<std::string> Failures() {
        std::vector<std::string> found;
        for (const actiontest::REPORT& r : owner.Reports()) {
            if (r.level != 3) continue;
            // The key BadHttpPort with the inserts 0, 1 and 9999 becomes "BadHttpPort 0 1 9999".
            // Empty inserts are skipped, so they leave no stray blanks to compare.
            std::string line = r.key;
            for (const std::string& insert : r.inserts)
                if (!insert.empty()) line += " " + insert;
            found.push_back(line);
        }
        return found;
    }
};

// The action takes ports up to 9999 only, below the system's own picks.
std::unique_ptr<PEER> LowPortPeer(std::vector<PEER::SCRIPT> scripts) {
    // Static, so that the next call goes on behind the last port taken instead of trying it again.
    static int next = 7100;
    for (int tries = 0; tries < 200; ++tries, next = next < 9990 ? next + 1 : 7100) {
        std::unique_ptr<PEER> peer(new PEER(scripts, next));
        // A peer that answers with another port did not get the one asked for; it is dropped and
        // the loop moves on.
        if (peer->port() == next) {
            ++next;
            return peer;
        }
    }
    ADD_FAILURE() << "no free port below 10000";
    // The test already counts as failed, but callers dereference the pointer at once, so they get
    // a peer without a chosen port rather than null.
    return std::unique_ptr<PEER>(new PEER(scripts));
}

std::string Local(const PEER& peer) { return "127.0.0.1:" + std::to_string(peer.port()); }

TEST(HttpRequest, BodyAndUrlPartsAsOutputs) {
    WINSOCK_SESSION winsock;
    auto peer = LowPortPeer({Answer("HTTP/1.0 200 OK", "hello {Secret}")});
    RUN run("{Host}/index.html");
    run.context.SetTextVariable("Host", Local(*peer).c_str());
    run.Go();
    EXPECT_EQ(run.state, PollEnd);
    EXPECT_EQ(run.context.ResultCode(), ResultOk);
    // 26 is the length of the request line with its CR LF; the header lines behind it are left
    // unchecked.
    EXPECT_EQ(peer->received(0).substr(0, 26), "GET /index.html HTTP/1.0\r\n");
    // The braces must come back as sent: a body from outside is not expanded as if it named a
    // variable.
    EXPECT_EQ(run.Text("HttpContent"), "hello {Secret}");
    EXPECT_EQ(run.Text("HttpSize"), "14");
    // HttpUrl keeps the attribute as written, while the server and port below come from the
    // expanded address.
    EXPECT_EQ(run.Text("HttpUrl"), "{Host}/index.html");
    EXPECT_EQ(run.Text("HttpProtocol"), "HTTP");
    EXPECT_EQ(run.Text("HttpServer"), "127.0.0.1");
    EXPECT_EQ(run.Text("HttpPort"), std::to_string(peer->port()));
    VARIABLE* content = run.context.FindVariable("HttpContent");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Origin(), OriginOutside);
    EXPECT_TRUE(run.owner.Has("ThreadBegin"));
    EXPECT_TRUE(run.owner.Has("ThreadEnd"));
}

TEST(HttpRequest, BodyLongerThanTheBufferIsCut) {
    WINSOCK_SESSION winsock;
    // Five bytes more than the capacity. One byte of the buffer is not available to the body,
    // hence the size of capacity - 1, and the cut still ends as ResultOk.
    auto peer = LowPortPeer({Answer("HTTP/1.0 200 OK", std::string(kHttpBodyCapacity + 5, 'a'))});
    RUN run(Local(*peer) + "/big");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultOk);
    EXPECT_EQ(run.Text("HttpSize"), std::to_string(kHttpBodyCapacity - 1));
}

// An answer that stops short of what it announced, or never begins, ends
// the run with Error and a report that says so; what came is still in the
// outputs.
TEST(HttpRequest, CutBodyOrNoAnswerEndsWithErrorAndSaysWhy) {
    WINSOCK_SESSION winsock;
    struct CASE {
        const char* name;
        PEER::SCRIPT script;
        std::string report;
        const char* size;  // HttpSize, or null when no output is written
    };
    const CASE cases[] = {
        {"close mid-body",
         {PEER::ReadRequest(),
          PEER::Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(60, 'm')),
          PEER::Close()},
         "HttpBodyCut 60 100", "60"},
        {"stall mid-body",
         {PEER::ReadRequest(),
          PEER::Send("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 's')),
          PEER::Pause(2500), PEER::Close()},
         "HttpBodyCut 100 1000", "100"},
        {"silent origin", {PEER::ReadRequest(), PEER::Pause(2500), PEER::Close()},
         "HttpNoAnswer 127.0.0.1 1", nullptr},
    };
    for (const CASE& c : cases) {
        auto peer = LowPortPeer({c.script});
        RUN run(Local(*peer) + "/cut", "1");
        run.Go();
        EXPECT_EQ(run.context.ResultCode(), ResultError) << c.name;
        EXPECT_EQ(run.Failures(), std::vector<std::string>{c.report}) << c.name;
        if (c.size != nullptr) {
            EXPECT_EQ(run.Text("HttpSize"), c.size) << c.name;
        } else {
            EXPECT_EQ(run.context.FindVariable("HttpContent"), nullptr) << c.name;
        }
    }
}

// An interim response before the answer is no answer of its own.
TEST(HttpRequest, InterimResponseBeforeTheAnswer) {
    WINSOCK_SESSION winsock;
    auto peer = LowPortPeer({{PEER::ReadRequest(),
                              PEER::Send("HTTP/1.1 100 Continue\r\n\r\n"
                                         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal"),
                              PEER::Close()}});
    RUN run(Local(*peer) + "/");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultOk);
    EXPECT_EQ(run.Text("HttpContent"), "final");
}

TEST(HttpRequest, EmptyBodyAndAnotherProtocolName) {
    WINSOCK_SESSION winsock;
    auto peer = LowPortPeer({Answer("HTTP/1.0 201 Created")});
    // The name before "://" reaches HttpProtocol but does not change what is spoken: the peer
    // still gets an HTTP GET.
    RUN run("ftp://" + Local(*peer) + "/f");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultOk);
    EXPECT_EQ(peer->received(0).substr(0, 17), "GET /f HTTP/1.0\r\n");
    EXPECT_EQ(run.Text("HttpContent"), "");
    EXPECT_EQ(run.Text("HttpSize"), "0");
    EXPECT_EQ(run.Text("HttpProtocol"), "ftp");
}

TEST(HttpRequest, InputsRefusedBeforeAnyConnection) {
    // Ports 0 and 10000 and time-outs 0 and 101 lie one step outside 1 to 9999 and 1 to 100. The
    // text abc is reported as 0 for a port but as itself for a time-out. {Nothing} names no
    // variable and so leaves no server.
    struct CASE {
        std::string url;
        const char* timeout;
        std::string report;
    } cases[] = {
        {"127.0.0.1:0/", "5", "BadHttpPort 0 1 9999"},
        {"127.0.0.1:10000/", "5", "BadHttpPort 10000 1 9999"},
        {"127.0.0.1:abc/", "5", "BadHttpPort 0 1 9999"},
        {"/index.html", "5", "NeedServer"},
        {"{Nothing}", "5", "NeedServer"},
        {"127.0.0.1:80/", "0", "BadHttpTimeout 0 1 100"},
        {"127.0.0.1:80/", "101", "BadHttpTimeout 101 1 100"},
        {"127.0.0.1:80/", "abc", "BadHttpTimeout abc 1 100"},
    };
    for (const CASE& c : cases) {
        RUN run(c.url, c.timeout);
        run.Go();
        EXPECT_EQ(run.context.ResultCode(), ResultError) << c.url;
        EXPECT_EQ(run.Failures(), std::vector<std::string>{c.report}) << c.url;
        EXPECT_EQ(run.context.FindVariable("HttpContent"), nullptr);
    }
}

TEST(HttpRequest, StatusOtherThanSuccessReportsItsLine) {
    WINSOCK_SESSION winsock;
    auto peer = LowPortPeer({Answer("HTTP/1.0 404 Not Found", "gone")});
    RUN run(Local(*peer) + "/x");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    // The status line itself is the key of the report, and the body "gone" is not handed on.
    EXPECT_EQ(run.Failures(), std::vector<std::string>{"HTTP/1.0 404 Not Found"});
    EXPECT_EQ(run.context.FindVariable("HttpContent"), nullptr);
}

TEST(HttpRequest, RedirectionsRelativeAbsoluteAndToAnotherServer) {
    WINSOCK_SESSION winsock;
    // Started before peer, because its port goes into peer's third Location.
    auto other = LowPortPeer({Answer("HTTP/1.0 200 OK", "there")});
    // From /dir/ the relative "next" gives /dir/next, "/abs" replaces the whole path, and the last
    // one changes the server as well.
    auto peer = LowPortPeer({Redirect("next"), Redirect("/abs"), Redirect("http://" + Local(*other) + "/other")});
    RUN run(Local(*peer) + "/dir/");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultOk);
    EXPECT_EQ(peer->received(0).substr(0, 20), "GET /dir/ HTTP/1.0\r\n");
    EXPECT_EQ(peer->received(1).substr(0, 24), "GET /dir/next HTTP/1.0\r\n");
    EXPECT_EQ(peer->received(2).substr(0, 19), "GET /abs HTTP/1.0\r\n");
    EXPECT_EQ(other->received(0).substr(0, 21), "GET /other HTTP/1.0\r\n");
    EXPECT_EQ(run.Text("HttpContent"), "there");
    EXPECT_EQ(run.Text("HttpPort"), std::to_string(other->port()));
}

TEST(HttpRequest, EndlessRedirectionsEndAtTheLimit) {
    WINSOCK_SESSION winsock;
    // The first request and kHttpRedirectLimit followed redirections make one connection more than
    // the limit. The last 302 is not followed but reported like another unsuccessful status.
    std::vector<PEER::SCRIPT> scripts(kHttpRedirectLimit + 1, Redirect("/again"));
    auto peer = LowPortPeer(scripts);
    RUN run(Local(*peer) + "/");
    run.Go();
    EXPECT_EQ(peer->accepted(), kHttpRedirectLimit + 1);
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    EXPECT_EQ(run.Failures(), std::vector<std::string>{"HTTP/1.0 302 Found"});
}

TEST(HttpRequest, RefusedConnectionReportsATextOfTheCode) {
    WINSOCK_SESSION winsock;
    // Port 1 passes the range check, so the failure has to come from the connection itself. The
    // test relies on nothing listening there.
    RUN run("127.0.0.1:1/");
    run.Go();
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    std::vector<std::string> failures = run.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].empty());
    EXPECT_NE(failures[0].back(), '\n');
}

TEST(HttpRequest, ClearVarsLeavesOnlyProcessWideNames) {
    WINSOCK_SESSION winsock;
    RUN run("{Host}/");
    run.action.SetAttributeText(ObjAttrClearVars, "1");
    run.context.SetTextVariable("Host", "127.0.0.1:1");
    run.Go();
    EXPECT_EQ(run.Failures(), std::vector<std::string>{"NeedServer"});
    EXPECT_EQ(run.context.FindVariable("Host"), nullptr);
}

TEST(HttpRequest, KillDuringARequest) {
    WINSOCK_SESSION winsock;
    // The peer reads the request and then sends nothing, so the action is still waiting for an
    // answer when Kill comes.
    auto peer = LowPortPeer({{PEER::ReadRequest(), PEER::Pause(4000), PEER::Close()}});
    RUN run(Local(*peer) + "/", "20");
    run.action.Execute(&run.context);
    // Without this wait Kill could arrive before the thread has begun, which would be another
    // case.
    ASSERT_TRUE(actiontest::WaitForReport(&run.owner, "ThreadBegin"));
    run.action.Kill();
    EXPECT_TRUE(run.owner.Has("ThreadKilled"));
    EXPECT_EQ(run.action.Poll(), PollEnd);
    EXPECT_FALSE(run.owner.Has("ThreadEnd"));
}

}  // namespace
