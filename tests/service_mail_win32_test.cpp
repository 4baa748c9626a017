// RECEIVE-MAIL inside the installed service: while a POP3 server trickles a
// mail, another pool's timer goes on firing every second, and a stop during
// the retrieval ends the service within seconds without QUIT, so the server
// deletes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "netlib/loopback_peer_win32.h"
#include "tests/service_test_support.h"

using namespace servicetest;

namespace {

constexpr DWORD kMailMs = 30000;
constexpr DWORD kStopMs = 8000;

std::string Plug(const char* type, const char* dir, int id) {
    return std::string("<PLUG Type=\"") + type + "\" Dir=\"" + dir + "\" Pos=\"0\" Id=\"" + std::to_string(id) +
           "\" Val=\"-1\"/>";
}

std::string EverySeconds(const std::string& name, int seconds) {
    return "<TIMER Name=\"" + name + "\"><PLUGS>" + Plug("out", "east", 1) +
           "</PLUGS><FrameMode>1</FrameMode><DayMode>1</DayMode><TimeMode>2</TimeMode>"
           "<TimeFrom>00:00:00</TimeFrom><TimeTo>23:59:59</TimeTo><TimeRepCount>" +
           std::to_string(seconds) + "</TimeRepCount><TimeRepUnit>Seconds</TimeRepUnit></TIMER>\n";
}

std::string WriteLog(const std::string& name, const std::string& file, const std::string& text) {
    return "<WRITE-LOG Name=\"" + name + "\" Dest=\"file\"><PLUGS>" + Plug("in", "west", 1) + "</PLUGS><File>" +
           file + "</File><Text>" + text + "</Text></WRITE-LOG>\n";
}

std::string Link(const std::string& from, int fromPlug, const std::string& to) {
    return "<LINK FromObject=\"" + from + "\" FromPlug=\"" + std::to_string(fromPlug) + "\" ToObject=\"" + to +
           "\" ToPlug=\"1\" Active=\"1\"/>\n";
}

std::string Pool(const std::string& name, const std::string& objects, const std::string& links) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"" + name +
           "\" Version=\"1.0\">\n<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n" + links + "</LINKS>\n</TASKPOOL>\n";
}

// A login, then message 1 in pieces, each after a pause.
LOOPBACK_PEER::SCRIPT Trickle(int pieces, int pauseMs) {
    LOOPBACK_PEER::SCRIPT s = {LOOPBACK_PEER::Send("+OK ready\r\n"), LOOPBACK_PEER::ReadLine(),
                               LOOPBACK_PEER::Send("+OK\r\n"), LOOPBACK_PEER::ReadLine(),
                               LOOPBACK_PEER::Send("+OK in\r\n"), LOOPBACK_PEER::ReadLine(),
                               LOOPBACK_PEER::Send("+OK\r\n")};
    for (int i = 0; i < pieces; ++i) {
        s.push_back(LOOPBACK_PEER::Pause(pauseMs));
        s.push_back(LOOPBACK_PEER::Send("piece " + std::to_string(i) + "\r\n"));
    }
    for (const LOOPBACK_PEER::STEP& step :
         {LOOPBACK_PEER::Send(".\r\n"), LOOPBACK_PEER::ReadLine(), LOOPBACK_PEER::Send("+OK\r\n"),
          LOOPBACK_PEER::ReadLine(), LOOPBACK_PEER::Send("-ERR no such message\r\n"), LOOPBACK_PEER::ReadLine(),
          LOOPBACK_PEER::Send("+OK bye\r\n")})
        s.push_back(step);
    return s;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The timer's lines in the log, each "tick" at a line's end.
size_t Ticks(const std::string& log) { return Count(log, "tick\r\n") + Count(log, "tick\n"); }

class ServiceMail : public InstalledServiceFixture {
protected:
    void SetUp() override {
        InstalledServiceFixture::SetUp();
        winsock_.emplace();
        port_ = UnusedLoopbackPort();
        // The mail pool tries every two seconds, so its first try may come
        // before the peer listens.
        std::string mailPool = Pool("Mail",
                                    EverySeconds("Mail timer", 2) +
                                        "<RECEIVE-MAIL Name=\"Fetch\"><PLUGS>" + Plug("in", "west", 1) +
                                        Plug("out", "east", 2) + "</PLUGS><Host>127.0.0.1</Host><Port>" +
                                        std::to_string(port_) +
                                        "</Port><Account>joe</Account><Timeout>10</Timeout></RECEIVE-MAIL>\n" +
                                        WriteLog("Got", log_, "got mail {MailNr}"),
                                    Link("Mail timer", 1, "Fetch") + Link("Fetch", 2, "Got"));
        std::string tickPool = Pool("Ticker", EverySeconds("Second", 1) + WriteLog("Tick", log_, "tick"),
                                    Link("Second", 1, "Tick"));
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\mail.vexil", mailPool));
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\ticker.vexil", tickPool));
    }
    void TearDown() override {
        InstalledServiceFixture::TearDown();
        winsock_.reset();
    }
    // Waits until the peer has been asked for message 1.
    static bool WaitForRetrieval(LOOPBACK_PEER* peer) {
        for (DWORD waited = 0; waited < kMailMs; waited += 20) {
            if (peer->received(0).find("RETR 1") != std::string::npos) return true;
            Sleep(20);
        }
        return false;
    }

    std::optional<WINSOCK_SESSION> winsock_;
    int port_ = 0;
};

TEST_F(ServiceMail, TimerFiresEverySecondWhileAMailboxIsRetrieved) {
    InstallAndStart();
    LOOPBACK_PEER peer({Trickle(10, 500)}, port_);
    ASSERT_NE(peer.port(), 0);
    ASSERT_TRUE(WaitForRetrieval(&peer)) << Log();
    const size_t ticksBefore = Ticks(Log());
    ASSERT_TRUE(WaitForLog("got mail 1", kMailMs)) << Log();
    const size_t ticksDuring = Ticks(Log()) - ticksBefore;
    // About five seconds of trickle: the timer of the other pool went on.
    EXPECT_GE(ticksDuring, 3u) << Log();
}

TEST_F(ServiceMail, AStopDuringARetrievalEndsSoonAndDeletesNothing) {
    InstallAndStart();
    LOOPBACK_PEER peer({Trickle(12, 500)}, port_);
    ASSERT_NE(peer.port(), 0);
    ASSERT_TRUE(WaitForRetrieval(&peer)) << Log();
    const DWORD begin = GetTickCount();
    SERVICE_STATUS status = StopAndWait(kStopMs);
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_LT(GetTickCount() - begin, 5000u);
    EXPECT_FALSE(Contains(Log(), "got mail 1")) << Log();
    // The peer plays its script to the end; what it heard ends with RETR.
    Sleep(7000);
    EXPECT_EQ(peer.received(0), "USER joe\r\nPASS \r\nRETR 1\r\n");
}

}  // namespace
