// Whole task pools run by the installed service under the real service
// control manager: the run reports of each pool reach the log file in the
// order the runs took, and a stop that arrives while a copy worker is busy
// ends the service promptly without the copy's end.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/log_line.h"
#include "tests/service_test_support.h"

using namespace servicetest;

namespace {

constexpr DWORD kReportsMs = 15000;
// The loop sees a stop within its idle second; stopping a busy worker may
// take its bounded wait twice (ask, then end it by force).
constexpr DWORD kStopMs = 8000;

std::string RunReport(const std::string& object, const char* key, const char* insert = nullptr) {
    return "(Info) " + object + ": " + Catalog(key, insert, "RUNINFO");
}

// Whether a log text is the named run report with any inserts: the
// catalogue text's fixed pieces, in order, from the start to the end.
bool IsRunReport(const std::string& text, const std::string& object, const char* key) {
    std::string pattern = "(Info) " + object + ": " + Catalog(key, "\x01", "RUNINFO", "\x01");
    size_t at = 0;
    size_t from = 0;
    for (;;) {
        size_t insert = pattern.find('\x01', from);
        std::string piece = pattern.substr(from, insert == std::string::npos ? std::string::npos : insert - from);
        if (insert == std::string::npos) {
            return text.size() >= at + piece.size() && text.compare(text.size() - piece.size(), piece.size(), piece) == 0;
        }
        size_t found = from == 0 ? (text.rfind(piece, 0) == 0 ? 0 : std::string::npos) : text.find(piece, at);
        if (found == std::string::npos) return false;
        at = found + piece.size();
        from = insert + 1;
    }
}

std::string ResultName(const char* key) { return Catalog(key, nullptr, "RETURNCODES"); }

std::string ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
    return name;
}

// The log's lines without their time stamps, the writer's order kept.
std::vector<std::string> LogTexts(const std::string& log) {
    std::vector<std::string> texts;
    std::istringstream in(log);
    const size_t stampLength = sizeof "2000-01-01 00:00:00 " - 1;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        texts.push_back(line.size() >= stampLength && line[4] == '-' ? line.substr(stampLength) : line);
    }
    return texts;
}

// The texts that belong to the named objects: their run reports, and lines
// that a WRITE-LOG of the pool puts into the log under an object's name.
std::vector<std::string> TextsOf(const std::string& log, const std::vector<std::string>& objects) {
    std::vector<std::string> picked;
    for (const std::string& text : LogTexts(log)) {
        std::string body = text.rfind("(Info) ", 0) == 0 ? text.substr(7) : text;
        for (const std::string& object : objects) {
            if (body.rfind(object + ": ", 0) == 0) {
                picked.push_back(text);
                break;
            }
        }
    }
    return picked;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

std::string ParametersXml(const std::string& sampleDir) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<PARAMETERS>\n"
           "  <PARAMETER name=\"SampleDir\">" + sampleDir + "</PARAMETER>\n"
           "  <PARAMETER name=\"Mode\">demo</PARAMETER>\n"
           "  <PARAMETER name=\"Greeting\">Hello</PARAMETER>\n"
           "</PARAMETERS>\n";
}

std::string PoolXml(const std::string& name, const std::string& objects, const std::string& links) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"" + name +
           "\" Version=\"1.0\">\n<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n" + links +
           "</LINKS>\n</TASKPOOL>\n";
}

std::string Link(const std::string& from, int fromPlug, const std::string& to) {
    return "<LINK FromObject=\"" + from + "\" FromPlug=\"" + std::to_string(fromPlug) + "\" ToObject=\"" +
           to + "\" ToPlug=\"1\" Active=\"1\"/>\n";
}

std::string Immediate(const std::string& name) {
    return "<IMMEDIATE Name=\"" + name + "\"><PLUGS><PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"1\" "
           "Val=\"-1\"/></PLUGS></IMMEDIATE>\n";
}

std::string StopObject(const std::string& name) {
    return "<STOP Name=\"" + name + "\"><PLUGS><PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" "
           "Val=\"-1\"/></PLUGS></STOP>\n";
}

std::string WriteLog(const std::string& name, const std::string& file, const std::string& text) {
    return "<WRITE-LOG Name=\"" + name + "\" Dest=\"file\"><PLUGS>"
           "<PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>"
           "<PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"2\" Val=\"-1\"/></PLUGS>"
           "<File>" + file + "</File><Text>" + text + "</Text></WRITE-LOG>\n";
}

class ServicePools : public InstalledServiceFixture {
protected:
    void WritePool(const std::string& file, const std::string& text) {
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\" + file, text));
    }
    SERVICE_STATUS StopAndWait() { return InstalledServiceFixture::StopAndWait(kStopMs); }
    // The stop's report is the log's last but for the dash line.
    void ExpectStoppedLast() {
        std::string stopped = " (Info) " + Catalog("ServiceStopped", FileVersion(PlinmarkPath()).c_str()) + "\r\n";
        std::string log = Log();
        size_t at = log.find(stopped);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.substr(at + stopped.size()), std::string(kLogDashLine) + "\r\n");
    }
};

// An IMMEDIATE start through a CONDITION whose rows compare a Par. and a
// Sys. variable; either row alone makes it true. Each pool branches on its
// own rows, and every pool of the directory runs in the same service.
struct ConditionCase {
    const char* name;
    const char* modeEquals;    // compared with Par.Mode, which is "demo"
    const char* yearOperator;  // Sys.Date.Year against 2000
    bool verdict;
};

const ConditionCase kConditionCases[] = {
    {"Par", "demo", "LT", true},
    {"Sys", "other", "GE", true},
    {"None", "other", "LT", false},
};

std::string ConditionPool(const ConditionCase& c, const std::string& log) {
    std::string n = c.name;
    std::string objects =
        Immediate(n + " at start") +
        "<CONDITION Name=\"" + n + " check\" Mode=\"varcompare\"><PLUGS>"
        "<PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>"
        "<PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"2\" Val=\"1\"/>"
        "<PLUG Type=\"out\" Dir=\"south\" Pos=\"0\" Id=\"3\" Val=\"0\"/></PLUGS><VAR-COMPARE>"
        "<ITEM Var=\"Par.Mode\" Op=\"EQ\" Value=\"" + c.modeEquals + "\" Type=\"string\"/>"
        "<ITEM Var=\"Sys.Date.Year\" Op=\"" + c.yearOperator + "\" Value=\"2000\" Type=\"long\"/>"
        "</VAR-COMPARE></CONDITION>\n" +
        // The greeting goes into the service's own log under the object's
        // name, so it sorts with that object's reports.
        WriteLog(n + " greet", log, n + " greet: {Par.Greeting} from {Sys.Computer.Name}") +
        StopObject(n + " done") + StopObject(n + " not");
    std::string links = Link(n + " at start", 1, n + " check") + Link(n + " check", 2, n + " greet") +
                        Link(n + " check", 3, n + " not") + Link(n + " greet", 2, n + " done");
    return PoolXml(n, objects, links);
}

std::vector<std::string> ExpectedConditionRun(const ConditionCase& c, const std::string& log) {
    std::string n = c.name;
    std::vector<std::string> expected = {
        RunReport(n + " at start", "ImmediateFired"),
        RunReport(n + " check", "ExecBegin"),
        // The run's context carries no result before the condition.
        RunReport(n + " check", "ExecEnd", ""),
        RunReport(n + " check", c.verdict ? "CondTrue" : "CondFalse"),
    };
    if (!c.verdict) {
        expected.push_back(RunReport(n + " not", "ExecBegin"));
        expected.push_back(RunReport(n + " not", "Stop"));
        return expected;
    }
    expected.push_back(RunReport(n + " greet", "ExecBegin"));
    expected.push_back(n + " greet: Hello from " + ComputerName());
    expected.push_back(RunReport(n + " greet", "LogFileAppended", log.c_str()));
    expected.push_back(RunReport(n + " greet", "ExecEnd", ResultName("Ok").c_str()));
    expected.push_back(RunReport(n + " done", "ExecBegin"));
    expected.push_back(RunReport(n + " done", "Stop"));
    return expected;
}

}  // namespace

TEST_F(ServicePools, TheRunReportsOfEachPoolReachTheLogInTheOrderOfTheRun) {
    Set("Settings", "ExecuteInfoLevel", "4");
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\parameters.xml", ParametersXml(dir_.path())));
    ASSERT_TRUE(CopyFileA(testsupport::SourcePath("samples/engine-demo.vexil").c_str(),
                          (pools_ + "\\engine-demo.vexil").c_str(), FALSE));
    for (const ConditionCase& c : kConditionCases) WritePool(std::string(c.name) + ".vexil", ConditionPool(c, log_));
    InstallAndStart();

    const std::vector<std::string> sampleObjects = {"At start", "Demo mode?", "Greet", "Done", "Not in demo mode"};
    const std::string sampleLog = dir_.join("work\\engine-demo.log");
    const std::vector<std::string> sampleRun = {
        RunReport("At start", "ImmediateFired"),
        RunReport("Demo mode?", "ExecBegin"),
        RunReport("Demo mode?", "ExecEnd", ""),
        RunReport("Demo mode?", "CondTrue"),
        RunReport("Greet", "ExecBegin"),
        RunReport("Greet", "LogFileAppended", sampleLog.c_str()),
        RunReport("Greet", "ExecEnd", ResultName("Ok").c_str()),
        RunReport("Done", "ExecBegin"),
        RunReport("Done", "Stop"),
    };
    EXPECT_TRUE(WaitForLog(sampleRun.back(), kReportsMs)) << Log();
    for (const ConditionCase& c : kConditionCases) {
        EXPECT_TRUE(WaitForLog(ExpectedConditionRun(c, log_).back(), kReportsMs)) << c.name << "\n" << Log();
    }
    ASSERT_EQ(StopAndWait().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));

    std::string log = Log();
    for (const char* file : {"engine-demo.vexil", "Par.vexil", "Sys.vexil", "None.vexil"}) {
        EXPECT_TRUE(Contains(log, " (Info) " + Catalog("TaskPoolLoaded", (pools_ + "\\" + file).c_str()) + "\r\n"))
            << file;
    }
    EXPECT_EQ(Joined(TextsOf(log, sampleObjects)), Joined(sampleRun)) << log;
    for (const ConditionCase& c : kConditionCases) {
        std::string n = c.name;
        std::vector<std::string> objects = {n + " at start", n + " check", n + " greet", n + " done", n + " not"};
        EXPECT_EQ(Joined(TextsOf(log, objects)), Joined(ExpectedConditionRun(c, log_))) << n;
    }
    std::string greeting = testsupport::ReadFile(sampleLog);
    EXPECT_TRUE(Contains(greeting, " Hello from " + ComputerName() + ", ")) << greeting;
    ExpectStoppedLast();
}

namespace {

// A copy that a stop can reach while its worker runs: either many files, so
// the stop lands between two of them, or a source file this test holds open
// without sharing, so the worker sits in the pauses between its attempts.
struct LongCopyCase {
    const char* what;
    int files;
    bool holdFirstFile;
};

const LongCopyCase kLongCopyCases[] = {
    {"between files", 5000, false},
    {"in a retry pause", 1, true},
};

std::string CopyPool(const std::string& source, const std::string& destination, const std::string& protocol,
                     const std::string& log) {
    std::string objects =
        Immediate("Copy start") +
        "<COPY-FILES Name=\"Copy tree\" ProtocolFile=\"" + protocol + "\"><PLUGS>"
        "<PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>"
        "<PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"2\" Val=\"-1\"/></PLUGS>"
        "<NewerThanDest>0</NewerThanDest><DestExistsNot>1</DestExistsNot><SubDirs>1</SubDirs><DIRECTORIES><DIR Source=\"" + source + "\" Dest=\"" + destination +
        "\"/></DIRECTORIES></COPY-FILES>\n" +
        WriteLog("After copy", log, "After copy: the copy's links were followed");
    return PoolXml("long copy", objects, Link("Copy start", 1, "Copy tree") + Link("Copy tree", 2, "After copy"));
}

// The text of the protocol file's last line, its time stamp left off.
std::string LastProtocolText(const std::string& path) {
    std::istringstream in(testsupport::ReadFile(path));
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) last = line.substr(line.find(' ') + 1);
    }
    return last;
}

// The text of the copy's last report about its work, wherever the stop's
// report fell among them.
std::string LastCopyReport(const std::string& log) {
    const std::string prefix = "(Info) Copy tree: ";
    const std::string killed = Catalog("ThreadKilled", nullptr, "RUNINFO");
    std::string last;
    for (const std::string& text : LogTexts(log)) {
        if (text.rfind(prefix, 0) == 0 && text.substr(prefix.size()) != killed) last = text.substr(prefix.size());
    }
    return last;
}

struct HeldFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~HeldFile() { Release(); }
    void Release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

int CountFiles(const std::string& directory) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        count += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? CountFiles(directory + "\\" + name) : 1;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

}  // namespace

TEST_F(ServicePools, AStopDuringALongCopyEndsTheServiceSoonWithoutTheCopysEnd) {
    Set("Settings", "ExecuteInfoLevel", "4");
    for (const LongCopyCase& c : kLongCopyCases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir work;
        std::string source = work.join("source");
        std::string destination = work.join("copy");
        ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
        const int perDirectory = 500;
        for (int i = 0; i < c.files; ++i) {
            std::string subdir = source + "\\d" + std::to_string(i / perDirectory);
            if (i % perDirectory == 0) {
                ASSERT_TRUE(CreateDirectoryA(subdir.c_str(), nullptr));
            }
            ASSERT_TRUE(testsupport::WriteFile(subdir + "\\f" + std::to_string(i) + ".txt", "some text\r\n"));
        }
        HeldFile held;
        if (c.holdFirstFile) {
            held.handle = CreateFileA((source + "\\d0\\f0.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr);
            ASSERT_NE(held.handle, INVALID_HANDLE_VALUE) << GetLastError();
        }
        ASSERT_TRUE(testsupport::WriteFile(log_, ""));
        std::string protocol = work.join("protocol.txt");
        WritePool("long copy.vexil", CopyPool(source, destination, protocol, log_));

        InstallAndStart();
        EXPECT_TRUE(WaitForLog(RunReport("Copy tree", "ThreadBegin"), kReportsMs)) << Log();
        SERVICE_STATUS status = StopAndWait();
        held.Release();
        EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << Log();
        EXPECT_EQ(status.dwWin32ExitCode, 0u);

        std::string log = Log();
        EXPECT_TRUE(Contains(log, RunReport("Copy tree", "ThreadKilled") + "\r\n")) << log;
        // The killed run's results are lost: no end, no statistics, no link.
        for (const std::string& text : LogTexts(log)) {
            for (const char* key : {"ExecEnd", "StatsCopyFiles", "ThreadEnd"}) {
                EXPECT_FALSE(IsRunReport(text, "Copy tree", key)) << text;
            }
        }
        EXPECT_FALSE(Contains(log, "After copy: ")) << log;
        ExpectStoppedLast();
        EXPECT_LT(CountFiles(destination), c.files) << log;
        // The worker ended by itself and closed its protocol file: a thread
        // ended by force leaves the file's buffered lines unwritten.
        EXPECT_EQ(LastProtocolText(protocol), LastCopyReport(log));

        service_.reset();
        manager_.reset();
        RemoveIfInstalled();
    }
}

namespace {

std::string PopupObject(const std::string& name, const std::string& title) {
    return "<POPUP Name=\"" + name + "\"><PLUGS><PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>"
           "<PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"2\" Val=\"-1\"/></PLUGS>"
           "<Buttons>yes,no</Buttons><Title>" + title + "</Title><Text>Go on?</Text></POPUP>\n";
}

bool BoxShownWithin(const std::string& caption, DWORD milliseconds) {
    for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
        if (FindWindowA("#32770", caption.c_str()) != nullptr) return true;
        Sleep(50);
    }
    return false;
}

// Where a window manager is expected, Wine waits up to two seconds for it
// whenever a window of the program closes, as on a user's desktop.
class ManagedServiceWindows {
public:
    ManagedServiceWindows() {
        HKEY handle;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(handle, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("Y"), 2);
        RegCloseKey(handle);
    }
    ~ManagedServiceWindows() { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

private:
    static constexpr const char* kKey = "Software\\Wine\\AppDefaults\\Plinmark.exe\\X11 Driver";
};

}  // namespace

TEST_F(ServicePools, AStopWithFourPopupBoxesUpWaitsForNone) {
    Set("Settings", "ExecuteInfoLevel", "4");
    ManagedServiceWindows managed;
    std::string objects = Immediate("Boxes start");
    std::string links;
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "Box " + std::to_string(i);
        objects += PopupObject(name, "plm service box " + std::to_string(i));
        links += Link("Boxes start", 1, name);
    }
    WritePool("boxes.vexil", PoolXml("boxes", objects, links));
    InstallAndStart();
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(BoxShownWithin("plm service box " + std::to_string(i), kReportsMs)) << i << "\n" << Log();

    const DWORD stopping = GetTickCount();
    SERVICE_STATUS status = StopAndWait();
    const DWORD took = GetTickCount() - stopping;
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << Log();
    // The loop sees the stop within its idle second; one box waited for
    // would add two seconds by itself.
    EXPECT_LT(took, 4000u);
    std::string log = Log();
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "Box " + std::to_string(i);
        EXPECT_FALSE(BoxShownWithin("plm service box " + std::to_string(i), 0)) << i;
        EXPECT_TRUE(Contains(log, RunReport(name, "ThreadKilled") + "\r\n")) << log;
        for (const std::string& text : LogTexts(log)) EXPECT_FALSE(IsRunReport(text, name, "ExecEnd")) << text;
    }
    ExpectStoppedLast();
}
