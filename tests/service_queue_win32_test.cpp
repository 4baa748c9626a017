// Run queues that grow without end inside the installed service: a link
// doubled on an ASSIGN's own plugs, and a READ-FILE whose many lines wait
// one behind the other for a WAIT. Beside either, another pool's timer goes
// on writing its line every second; the runaway pool keeps its memory
// bounded, says once that its queue is full, and a stop ends the service
// within its usual bound.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/service_test_support.h"

using namespace servicetest;

namespace {

constexpr DWORD kStopMs = 3000;

std::string Plug(const char* type, const char* dir, int id) {
    return std::string("<PLUG Type=\"") + type + "\" Dir=\"" + dir + "\" Pos=\"0\" Id=\"" + std::to_string(id) +
           "\" Val=\"-1\"/>";
}
std::string InOut() { return "<PLUGS>" + Plug("in", "west", 1) + Plug("out", "east", 2) + "</PLUGS>"; }

std::string Immediate(const std::string& name) {
    return "<IMMEDIATE Name=\"" + name + "\"><PLUGS>" + Plug("out", "east", 1) + "</PLUGS></IMMEDIATE>\n";
}

std::string AppendLine(const std::string& name, const std::string& file, const std::string& text) {
    return "<WRITE-FILE Name=\"" + name + "\" Mode=\"append\">" + InOut() + "<File>" + file + "</File><Text>" +
           text + "</Text></WRITE-FILE>\n";
}

// A TIMER of every second that appends "tick" to the file.
std::string TickerPool(const std::string& ticks) {
    std::string timer = "<TIMER Name=\"Second\"><PLUGS>" + Plug("out", "east", 1) +
                        "</PLUGS><FrameMode>1</FrameMode><DayMode>1</DayMode><TimeMode>2</TimeMode>"
                        "<TimeFrom>00:00:00</TimeFrom><TimeTo>23:59:59</TimeTo><TimeRepCount>1</TimeRepCount>"
                        "<TimeRepUnit>Seconds</TimeRepUnit></TIMER>\n";
    return PoolFileText("Ticker", timer + AppendLine("Tick", ticks, "tick"), LinkElement("Second", 1, "Tick"));
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The WRITE-FILEs append their texts without a line end.
int CountTicks(const std::string& path) { return Count(testsupport::ReadFile(path), "tick"); }
int CountWritten(const std::string& path) { return Count(testsupport::ReadFile(path), ";"); }

class ServiceQueue : public InstalledServiceFixture {
protected:
    void SetUp() override {
        InstalledServiceFixture::SetUp();
        ticks_ = dir_.join("ticks.txt");
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\ticker.vexil", TickerPool(ticks_)));
    }
    void WritePool(const std::string& file, const std::string& text) {
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\" + file, text));
    }
    // The service process's committed memory at its peak so far, in bytes.
    // The stop of a service with a busy pool, timed.
    void ExpectPromptStop() {
        const ULONGLONG start = GetTickCount64();
        SERVICE_STATUS status = StopAndWait(kStopMs + 5000);
        EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << Log();
        EXPECT_LT(GetTickCount64() - start, static_cast<ULONGLONG>(kStopMs));
    }

    std::string ticks_;
};

// The queue stops at its bound of 100,000 runs, each with its own copy of
// the run's variables: well below this.
constexpr SIZE_T kMemoryBound = 256u * 1024 * 1024;

TEST_F(ServiceQueue, ADoubledLinkHoldsNeitherTheOtherPoolsNorTheMemoryNorTheStop) {
    // Every run's begin and end are written: the log must keep the one
    // report that the queue is full among them.
    Set("Settings", "ExecuteInfoLevel", "3");
    Set("Settings", "MaxLogFileSize", "2000000");
    WritePool("runaway.vexil",
              PoolFileText("Runaway",
                   Immediate("Start") + "<ASSIGN Name=\"Twice\" Mode=\"string\">" + InOut() +
                       "<Variable>Twice.Value</Variable><Value>again</Value></ASSIGN>\n",
                   LinkElement("Start", 1, "Twice") + LinkElement("Twice", 2, "Twice") +
                       LinkElement("Twice", 2, "Twice")));
    InstallAndStart();
    const int ticksAtStart = CountTicks(ticks_);
    Sleep(60000);
    const int ticks = CountTicks(ticks_) - ticksAtStart;
    EXPECT_GE(ticks, 55) << Log();
    const SIZE_T peak = PeakServiceMemory(service_->get());
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kMemoryBound);
    const std::string full = "Twice: " + Catalog("RunQueueFull", "100000", "RUNINFO");
    EXPECT_EQ(Count(Log(), full), 1) << Log();
    ExpectPromptStop();
}

// Each line's run waits for the one WAIT, which serves one run at a time,
// then appends the line: every line once, in the file's order.
TEST_F(ServiceQueue, ManyRecordsWaitingForOneWaitArriveOnceEachInOrder) {
    // Nothing but the lines is written: a log line per run would cost more
    // than the runs.
    Set("Settings", "ExecuteInfoLevel", "0");
    constexpr int kLines = 150000;
    const std::string input = dir_.join("input.txt");
    const std::string output = dir_.join("output.txt");
    const std::string gate = dir_.join("gate.txt");
    std::string text;
    std::string expected;
    for (int i = 1; i <= kLines; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
        expected += "line " + std::to_string(i) + ";";
    }
    // The READ-FILE's end follows its link too, with the last line's values.
    expected += "line " + std::to_string(kLines) + ";";
    ASSERT_TRUE(testsupport::WriteFile(input, text));
    ASSERT_TRUE(testsupport::WriteFile(gate, "open"));
    WritePool("lines.vexil",
              PoolFileText("Lines",
                   Immediate("Start") + "<READ-FILE Name=\"Read\" Mode=\"linerange\">" + InOut() + "<File>" + input +
                       "</File><LineFrom>1</LineFrom><LineTo>" + std::to_string(kLines) +
                       "</LineTo></READ-FILE>\n"
                       "<WAIT Name=\"Gate\">" + InOut() + "<Mode>fileexist</Mode><File>" + gate +
                       "</File><Time>1</Time><Unit>Hours</Unit></WAIT>\n" +
                       AppendLine("Write", output, "{LineContent};"),
                   LinkElement("Start", 1, "Read") + LinkElement("Read", 2, "Gate") + LinkElement("Gate", 2, "Write")));
    InstallAndStart();
    const ULONGLONG start = GetTickCount64();
    const int ticksAtStart = CountTicks(ticks_);
    int written = 0;
    for (int settled = 0; written <= kLines && settled < 100 && GetTickCount64() - start < 240000; Sleep(100)) {
        const int now = CountWritten(output);
        settled = now == written ? settled + 1 : 0;
        written = now;
    }
    const int seconds = static_cast<int>((GetTickCount64() - start) / 1000);
    const int ticks = CountTicks(ticks_) - ticksAtStart;
    EXPECT_GE(ticks, seconds - 2) << seconds << " s";
    EXPECT_EQ(testsupport::ReadFile(output), expected);
    ExpectPromptStop();
}

}  // namespace
