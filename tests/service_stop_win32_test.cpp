// The installed service stopped while many of its workers are stuck at once:
// HTTP-REQUESTs in mid-body, a RECEIVE-MAIL connecting to a port whose listen
// queue is full, an ODBC fetch from a PostgreSQL whose every process is
// frozen, and SEND-MAILs in a send that the server no longer reads
// (scripts/peers.d/stuck.sh; PostgreSQL from scripts/peers.d/postgres.sh),
// and an ODBC connect to that frozen server.
// Another pool's timer goes on every second, and one stop ends them all.
//
// How the test sees that no worker was ended by force: a worker still
// running once the stop's one shared wait (kStopBoundMs) has passed is the
// only one ever ended by force, so a service that reports itself stopped
// sooner than that bound, counted from the stop request, ended none.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stop_batch.h"
#include "tests/service_test_support.h"
#include "tests/support/odbc_peer_win32.h"

using namespace servicetest;
using namespace odbcpeer;

namespace {

constexpr int kHttpPort = 2701;
constexpr int kSmtpPort = 2702;
constexpr int kFullQueuePort = 2703;
constexpr int kHttpRequests = 10;
constexpr int kSendMails = 3;
constexpr int kAttachmentBytes = 20 * 1024 * 1024;
// What the must-have asks of a stop, beyond that no worker is ended by force.
constexpr DWORD kStopWithinMs = 3000;
// Long enough for every worker to reach its stuck place on a loaded machine.
constexpr DWORD kStuckWithinMs = 30000;

// Whatever the test did, the server goes on at its end: a frozen server
// would hold every later test that uses it.
struct THAW_AT_END {
    ~THAW_AT_END() { ControlPeer("thaw-all"); }
};


struct LINK {
    std::string from;
    int fromPlug;
    std::string to;
};

std::string Pool(const std::string& name, const std::string& objects, const std::vector<LINK>& links) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"" + name +
                       "\" Version=\"1.0\">\n<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n";
    for (const LINK& link : links)
        text += "<LINK FromObject=\"" + link.from + "\" FromPlug=\"" + std::to_string(link.fromPlug) +
                "\" ToObject=\"" + link.to + "\" ToPlug=\"1\" Active=\"1\"/>\n";
    return text + "</LINKS>\n</TASKPOOL>\n";
}

std::string AppendLine(const std::string& name, const std::string& file, const std::string& text) {
    return "<WRITE-FILE Name=\"" + name + "\" Mode=\"append\"><PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS><File>" + file +
           "</File><Text>" + text + "</Text></WRITE-FILE>\n";
}

std::string TimerPool(const std::string& ticksFile) {
    std::string objects = "<TIMER Name=\"Every second\" TimeMode=\"2\" TimeRepCount=\"1\" TimeRepUnit=\"Seconds\">"
                          "<PLUGS>" + OutPlug(1) + "</PLUGS></TIMER>\n" +
                          AppendLine("Tick line", ticksFile, "tick");
    return Pool("ticks", objects, {{"Every second", 1, "Tick line"}});
}


std::string OdbcObject(const std::string& name, const std::string& plugs, const std::string& statement) {
    return "<ODBC Name=\"" + name + "\" Qualifier=\"Q\"><PLUGS>" + plugs + "</PLUGS><Datasource>plmpg</Datasource>"
           "<UserId>" + std::string(kUser) + "</UserId><Password>" + ScrambledPassword(kPassword) +
           "</Password><Statement>" + statement + "</Statement><MultiExecute>1</MultiExecute></ODBC>\n";
}

// One start that sets every stuck worker going; the ODBC rows each append a
// line, so the test sees them flow and then stop at the frozen server. A
// second ODBC object connects once the file `frozen` exists, which the test
// makes once the server is frozen.
std::string StuckPool(const std::string& rowsFile, const std::string& frozen, const std::string& attachment,
                      bool sendMails) {
    std::string objects = "<IMMEDIATE Name=\"Start\"><PLUGS>" + OutPlug(1) + "</PLUGS></IMMEDIATE>\n";
    std::vector<LINK> links;
    for (int i = 1; i <= kHttpRequests; ++i) {
        const std::string name = "Get " + std::to_string(i);
        objects += "<HTTP-REQUEST Name=\"" + name + "\"><PLUGS>" + InPlug() + "</PLUGS><url>http://127.0.0.1:" +
                   std::to_string(kHttpPort) + "/body" + std::to_string(i) + "</url><timeout>100</timeout></HTTP-REQUEST>\n";
        links.push_back({"Start", 1, name});
    }
    for (int i = 1; sendMails && i <= kSendMails; ++i) {
        const std::string name = "Mail " + std::to_string(i);
        objects += "<SEND-MAIL Name=\"" + name + "\"><PLUGS>" + InPlug() + "</PLUGS><Server>127.0.0.1</Server><Port>" +
                   std::to_string(kSmtpPort) + "</Port><Timeout>100</Timeout><Sender>stuck@mail.test</Sender>"
                   "<Subject>large</Subject><Body>see the attachment</Body><Attachment>" + attachment +
                   "</Attachment><RECIPIENTS><RECIP Address=\"box@mail.test\"/></RECIPIENTS></SEND-MAIL>\n";
        links.push_back({"Start", 1, name});
    }
    objects += "<RECEIVE-MAIL Name=\"Receive\"><PLUGS>" + InPlug() + "</PLUGS><Host>127.0.0.1</Host><Port>" +
               std::to_string(kFullQueuePort) + "</Port><Timeout>100</Timeout><Account>box</Account></RECEIVE-MAIL>\n";
    links.push_back({"Start", 1, "Receive"});
    objects += OdbcObject("Rows", InPlug() + OutPlug(2), "SELECT * FROM stop_rows ORDER BY id") +
               AppendLine("Row line", rowsFile, "row {Q.RecordNr}");
    links.push_back({"Start", 1, "Rows"});
    links.push_back({"Rows", 2, "Row line"});
    objects += "<WAIT Name=\"Until frozen\"><PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS><Mode>fileexist</Mode><File>" +
               frozen + "</File><Time>120</Time><Unit>Seconds</Unit></WAIT>\n" +
               OdbcObject("Connect", InPlug(), "SELECT 1");
    links.push_back({"Start", 1, "Until frozen"});
    links.push_back({"Until frozen", 2, "Connect"});
    return Pool("stuck", objects, links);
}

int CountOf(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

int CountInFile(const std::string& path, const std::string& word) { return CountOf(testsupport::ReadFile(path), word); }

// Polls until the file holds the word count times; false when the time was up.
bool WaitForCount(const std::string& path, const std::string& word, int count, DWORD milliseconds) {
    for (DWORD waited = 0;; waited += 50) {
        if (CountInFile(path, word) >= count) return true;
        if (waited >= milliseconds) return false;
        Sleep(50);
    }
}

// Polls until the count has not changed for `quiet` ms; the last count, or
// -1 when it kept changing until the time was up.
int SettledCount(const std::string& path, const std::string& word, DWORD quiet, DWORD milliseconds) {
    int last = CountInFile(path, word);
    DWORD still = 0;
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        Sleep(100);
        const int now = CountInFile(path, word);
        still = now == last ? still + 100 : 0;
        last = now;
        if (still >= quiet) return last;
    }
    return -1;
}

// Watches the ticks for the time given; the longest time without a new one.
DWORD LongestTickGap(const std::string& ticksFile, DWORD milliseconds) {
    int last = CountInFile(ticksFile, "tick");
    ULONGLONG lastChange = GetTickCount64();
    DWORD longest = 0;
    for (ULONGLONG end = lastChange + milliseconds; GetTickCount64() < end;) {
        Sleep(50);
        const int now = CountInFile(ticksFile, "tick");
        const ULONGLONG at = GetTickCount64();
        if (now != last) lastChange = at;
        last = now;
        const DWORD gap = static_cast<DWORD>(at - lastChange);
        if (gap > longest) longest = gap;
    }
    return longest;
}

class ServiceStop : public InstalledServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        peerEvents_ = WindowsPath(Env("PLM_STUCK_PEER_DIR") + "/events.log");
        const std::string odbcDir = Env("PLM_SERVICE_ODBC_DIR");
        ASSERT_FALSE(odbcDir.empty()) << "run through ctest: the build names the ODBC files";
        ASSERT_TRUE(WaitForCount(peerEvents_, "queue full", 1, 0)) << "the stuck peers are not up";
        ASSERT_TRUE(WritePostgresDataSource(odbcDir));
        PLAIN_CONNECTION db;
        ASSERT_TRUE(db.ok()) << "PostgreSQL does not answer on 127.0.0.1:" << kPostgresPort;
        for (const char* sql : {"DROP TABLE IF EXISTS stop_rows",
                                "CREATE TABLE stop_rows(id INTEGER, a TEXT)",
                                "INSERT INTO stop_rows SELECT g, 'a' || g FROM generate_series(1, 100000) g"})
            ASSERT_TRUE(db.Run(sql)) << sql;
    }

    // Starts the service with both pools and waits until every worker is
    // stuck where it should be.
    void StartAndGetStuck(bool sendMails) {
        Set("Settings", "ExecuteInfoLevel", "4");
        const std::string attachment = dir_.join("large.bin");
        if (sendMails) {
            ASSERT_TRUE(testsupport::WriteFile(attachment, std::string(kAttachmentBytes, 'm')));
        }
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\ticks.vexil", TimerPool(ticks_)));
        const std::string frozen = dir_.join("frozen.txt");
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\stuck.vexil", StuckPool(rows_, frozen, attachment, sendMails)));
        const int httpBefore = CountInFile(peerEvents_, "http stalled");
        const int smtpBefore = CountInFile(peerEvents_, "smtp data");
        InstallAndStart();

        ASSERT_TRUE(WaitForCount(rows_, "row ", 10, kStuckWithinMs)) << Log();
        ASSERT_TRUE(ControlPeer("freeze-all"));
        // The rows the driver held already still arrive; then the fetch
        // waits on the frozen server.
        ASSERT_GT(SettledCount(rows_, "row ", 1500, kStuckWithinMs), 0) << "the rows kept coming";
        // A connect to the frozen server waits inside the driver.
        ASSERT_TRUE(testsupport::WriteFile(frozen, "frozen"));
        ASSERT_TRUE(WaitForLog("(Info) Connect: ", kStuckWithinMs)) << Log();
        ASSERT_TRUE(WaitForCount(peerEvents_, "http stalled", httpBefore + kHttpRequests, kStuckWithinMs));
        if (sendMails) {
            ASSERT_TRUE(WaitForCount(peerEvents_, "smtp data", smtpBefore + kSendMails, kStuckWithinMs));
        }
        ASSERT_TRUE(WaitForLog("Receive: " + Catalog("OpenTCPConnection", nullptr, "RUNINFO"), kStuckWithinMs))
            << Log();
        // Let the large sends fill every buffer on the way.
        Sleep(500);
    }

    // The timer of the other pool fires every second until the stop, which
    // ends the service within its bound and ends no worker by force.
    void ExpectTicksThenAPromptStop() {
        EXPECT_LT(LongestTickGap(ticks_, 3500), 2000u) << Log();
        ExpectAStopWithinTheBound();
        // A stopped run's end is lost with it: none reaches its links.
        const std::string log = Log();
        const std::string end = Catalog("ExecEnd", "", "RUNINFO").substr(0, 10);
        for (const char* name : {"Get 1: ", "Get 10: ", "Mail 1: ", "Receive: ", "Rows: ", "Connect: "})
            EXPECT_FALSE(Contains(log, name + end)) << log;
    }

    // The service stops within its bound and sooner than the stop's one
    // shared wait, so that no worker was ended by force.
    void ExpectAStopWithinTheBound() {
        SERVICE_STATUS status = {};
        const ULONGLONG start = GetTickCount64();
        ControlService(service_->get(), SERVICE_CONTROL_STOP, &status);
        status = WaitForState(service_->get(), SERVICE_STOPPED, 3 * kStopWithinMs);
        const ULONGLONG took = GetTickCount64() - start;
        ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << Log();
        EXPECT_LT(took, static_cast<ULONGLONG>(kStopWithinMs));
        EXPECT_LT(took, static_cast<ULONGLONG>(kStopBoundMs)) << "a worker outlasted the stop's wait";
    }

    std::string peerEvents_;
    std::string ticks_ = dir_.join("ticks.txt");
    std::string rows_ = dir_.join("rows.txt");
};

}  // namespace

TEST_F(ServiceStop, OneStopEndsEveryStuckWorkerWithinOneBound) {
    THAW_AT_END thaw;
    StartAndGetStuck(false);
    ExpectTicksThenAPromptStop();
}

// A send to a server that no longer reads sees its stop like every other
// wait of a worker, so the mails stuck in a send end within the same bound.
TEST_F(ServiceStop, SendMailsStuckInASendStopWithTheRest) {
    THAW_AT_END thaw;
    StartAndGetStuck(true);
    ExpectTicksThenAPromptStop();
}

// A statement executing when the server freezes can be ended only by a
// cancel, which a frozen server never answers: the cancel must not hold the
// stop, and the worker, inside the driver with its own copy of the
// statement, is let go rather than ended by force.
TEST_F(ServiceStop, ACancelThatTheFrozenServerNeverAnswersDoesNotHoldTheStop) {
    THAW_AT_END thaw;
    std::string objects = "<IMMEDIATE Name=\"Start\"><PLUGS>" + OutPlug(1) + "</PLUGS></IMMEDIATE>\n" +
                          OdbcObject("Sleep", InPlug(), "SELECT pg_sleep(60)");
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\sleep.vexil", Pool("sleep", objects, {{"Start", 1, "Sleep"}})));
    Set("Settings", "ExecuteInfoLevel", "4");
    InstallAndStart();
    // The statement goes out after the connect; the server then sleeps in it.
    ASSERT_TRUE(WaitForLog("(Info) Sleep: SELECT pg_sleep", kStuckWithinMs)) << Log();
    Sleep(1000);
    ASSERT_TRUE(ControlPeer("freeze-all"));
    ExpectAStopWithinTheBound();
}
