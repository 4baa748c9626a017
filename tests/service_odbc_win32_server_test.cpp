// The installed service with a PostgreSQL server that stops answering in
// the middle of a select (scripts/peers.d/postgres.sh: loopback port 5432,
// user and database plmtest, its control watcher freezing the backends):
// the frozen fetch holds only its own run, so another pool's timer goes on
// writing its line every second, and a stop ends the service within a few
// seconds. The service finds the data source through the ODBC variables
// that the prefix's session has from tests/service_prefix's set-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/service_test_support.h"
#include "tests/support/odbc_peer_win32.h"

using namespace servicetest;
using namespace odbcpeer;

namespace {

constexpr int kRows = 100000;
// The stop asks the worker to end, cancels its fetch, and ends the thread by
// force only after its bounded wait: a few seconds at most.
constexpr DWORD kStopMs = 8000;

// Whatever the test did, the backends go on at its end: a frozen server
// would hold every later test that uses it.
struct THAW_AT_END {
    ~THAW_AT_END() { ControlPeer("thaw"); }
};


std::string Pool(const std::string& name, const std::string& objects, const std::string& from,
                 const std::string& to, const std::string& from2 = "", const std::string& to2 = "") {
    std::string links = "<LINK FromObject=\"" + from + "\" FromPlug=\"1\" ToObject=\"" + to +
                        "\" ToPlug=\"1\" Active=\"1\"/>\n";
    if (!from2.empty())
        links += "<LINK FromObject=\"" + from2 + "\" FromPlug=\"2\" ToObject=\"" + to2 +
                 "\" ToPlug=\"1\" Active=\"1\"/>\n";
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"" + name +
           "\" Version=\"1.0\">\n<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n" + links + "</LINKS>\n</TASKPOOL>\n";
}

std::string AppendLine(const std::string& name, const std::string& file, const std::string& text) {
    return "<WRITE-FILE Name=\"" + name + "\" Mode=\"append\"><PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS><File>" + file +
           "</File><Text>" + text + "</Text></WRITE-FILE>\n";
}

// Every row of the select appends a line; the rows come from a server
// cursor, so the fetches go on talking to the server.
std::string RowsPool(const std::string& rowsFile) {
    std::string objects = "<IMMEDIATE Name=\"Rows start\"><PLUGS>" + OutPlug(1) + "</PLUGS></IMMEDIATE>\n"
                          "<ODBC Name=\"Rows\" Qualifier=\"Q\"><PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS>"
                          "<Datasource>plmpg</Datasource><UserId>" + kUser + "</UserId><Password>" + ScrambledPassword(kPassword) +
                          "</Password><Statement>SELECT * FROM service_rows ORDER BY id</Statement>"
                          "<MultiExecute>1</MultiExecute></ODBC>\n" +
                          AppendLine("Row line", rowsFile, "row {Q.RecordNr}");
    return Pool("rows", objects, "Rows start", "Rows", "Rows", "Row line");
}

std::string TimerPool(const std::string& ticksFile) {
    std::string objects = "<TIMER Name=\"Every second\" TimeMode=\"2\" TimeRepCount=\"1\" TimeRepUnit=\"Seconds\">"
                          "<PLUGS>" + OutPlug(1) + "</PLUGS></TIMER>\n" +
                          AppendLine("Tick line", ticksFile, "tick");
    return Pool("ticks", objects, "Every second", "Tick line");
}

int CountOf(const std::string& path, const std::string& word) {
    const std::string text = testsupport::ReadFile(path);
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

// Polls until the count has not changed for `quiet` ms; the last count, or
// -1 when it kept changing until the time was up.
int SettledCount(const std::string& path, const std::string& word, DWORD quiet, DWORD milliseconds) {
    int last = CountOf(path, word);
    DWORD still = 0;
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        Sleep(100);
        const int now = CountOf(path, word);
        still = now == last ? still + 100 : 0;
        last = now;
        if (still >= quiet) return last;
    }
    return -1;
}

class ServiceOdbc : public InstalledServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_EQ(PrepareServiceDatabase({"DROP TABLE IF EXISTS service_rows",
                                          "CREATE TABLE service_rows(id INTEGER, a TEXT, b TEXT, c INTEGER)",
                                          "INSERT INTO service_rows SELECT g, 'a' || g, 'b' || g, g * 2"
                                          " FROM generate_series(1, 100000) g"}),
                  "");
    }
};

}  // namespace

TEST_F(ServiceOdbc, AServerFrozenMidFetchHoldsNeitherTheOtherPoolsNorTheStop) {
    Set("Settings", "ExecuteInfoLevel", "4");
    const std::string rows = dir_.join("rows.txt");
    const std::string ticks = dir_.join("ticks.txt");
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\rows.vexil", RowsPool(rows)));
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\ticks.vexil", TimerPool(ticks)));
    THAW_AT_END thaw;
    InstallAndStart();

    ASSERT_TRUE(WaitForLog("(Info) Rows: ", 15000)) << Log();
    for (DWORD waited = 0; CountOf(rows, "row ") < 10 && waited < 15000; waited += 20) Sleep(20);
    ASSERT_GE(CountOf(rows, "row "), 10) << Log();
    ASSERT_TRUE(ControlPeer("freeze"));

    // The rows the driver held already still arrive; then the fetch waits on
    // the frozen server, short of the end.
    const int frozenAt = SettledCount(rows, "row ", 1500, 20000);
    ASSERT_GT(frozenAt, 0) << "the rows kept coming";
    EXPECT_LT(frozenAt, kRows);

    const int ticksBefore = CountOf(ticks, "tick");
    Sleep(3500);
    EXPECT_GE(CountOf(ticks, "tick") - ticksBefore, 2) << Log();
    EXPECT_EQ(CountOf(rows, "row "), frozenAt);

    SERVICE_STATUS status = {};
    const ULONGLONG start = GetTickCount64();
    ControlService(service_->get(), SERVICE_CONTROL_STOP, &status);
    status = WaitForState(service_->get(), SERVICE_STOPPED, kStopMs);
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << Log();
    EXPECT_LT(GetTickCount64() - start, static_cast<ULONGLONG>(kStopMs));
    // The stopped run's end is lost with it: it never reaches its links.
    EXPECT_FALSE(Contains(Log(), "(Info) Rows: " + Catalog("ExecEnd", "", "RUNINFO").substr(0, 10))) << Log();
}
