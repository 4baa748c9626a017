// The installed service with pools that name files after lines read by
// READ-FILE: where the pool's own folder comes before the line, a line that
// would climb out of it, or name a root, drive or share, is refused in each
// path-taking action, and nothing outside the folder is read, written,
// deleted or renamed; a line that stays inside works, and a pool that hands
// the whole path to its lines still copies and deletes the files they name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/service_test_support.h"

using namespace servicetest;

namespace {

constexpr DWORD kRunsMs = 20000;

// A copy takes only the files that its includes name, and by default only
// those older at the destination.
const std::string kAllFiles = "<NewerThanDest>0</NewerThanDest><INCLUDES><FILE Name=\"*.*\"/></INCLUDES>";

std::string Plugs() { return "<PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS>"; }


// IMMEDIATE -> READ-FILE of every line of the file -> the action, once per
// line, with the line as L.LineContent.
std::string LinesPool(const std::string& name, const std::string& lines, const std::string& action,
                      const std::string& actionName) {
    const std::string objects =
        "<IMMEDIATE Name=\"" + name + " start\"><PLUGS>" + OutPlug(1) + "</PLUGS></IMMEDIATE>\n"
        "<READ-FILE Name=\"" + name + " lines\" Mode=\"linerange\" Qualifier=\"L\">" + Plugs() +
        "<File>" + lines + "</File><LineFrom>1</LineFrom><LineTo>100</LineTo></READ-FILE>\n" + action;
    const std::string links = LinkElement(name + " start", 1, name + " lines") + LinkElement(name + " lines", 2, actionName);
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"" + name +
           "\" Version=\"1.0\">\n<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n" + links +
           "</LINKS>\n</TASKPOOL>\n";
}

std::string ParametersXml(const std::string& work) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<PARAMETERS>\n"
           "  <PARAMETER name=\"Work\">" + work + "</PARAMETER>\n</PARAMETERS>\n";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void MakeDir(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

void MakeFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFile(path, text)) << path;
}

// The names in a directory, without "." and "..".
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

bool WaitFor(bool (*holds)(const std::string&), const std::string& path, DWORD milliseconds) {
    for (DWORD waited = 0;; waited += 50) {
        if (holds(path)) return true;
        if (waited >= milliseconds) return false;
        Sleep(50);
    }
}

bool Gone(const std::string& path) { return !Exists(path); }

// One path-taking action of the pool, and where its own folder lies.
struct ACTION_CASE {
    const char* name;
    const char* folder;  // below Work; the pool's folder is its "drop"
    std::string (*element)(const std::string& name, const std::string& folder);
};

std::string DeleteElement(const std::string& name, const std::string& folder) {
    return "<DELETE-FILES Name=\"" + name + "\">" + Plugs() + "<DIRECTORIES><DIR Name=\"{Par.Work}\\" + folder +
           "\\drop\\{L.LineContent}\"/></DIRECTORIES></DELETE-FILES>\n";
}

std::string WriteElement(const std::string& name, const std::string& folder) {
    return "<WRITE-FILE Name=\"" + name + "\">" + Plugs() + "<File>{Par.Work}\\" + folder +
           "\\drop\\{L.LineContent}.txt</File><Text>written</Text></WRITE-FILE>\n";
}

std::string CopyFromElement(const std::string& name, const std::string& folder) {
    return "<COPY-FILES Name=\"" + name + "\">" + Plugs() + "<DIRECTORIES><DIR Source=\"{Par.Work}\\" + folder +
           "\\drop\\{L.LineContent}\" Dest=\"{Par.Work}\\" + folder + "\\out\"/></DIRECTORIES>" + kAllFiles + "</COPY-FILES>\n";
}

std::string CopyIntoElement(const std::string& name, const std::string& folder) {
    return "<COPY-FILES Name=\"" + name + "\">" + Plugs() + "<DIRECTORIES><DIR Source=\"{Par.Work}\\" + folder +
           "\\src\" Dest=\"{Par.Work}\\" + folder + "\\drop\\{L.LineContent}\"/></DIRECTORIES>" + kAllFiles + "</COPY-FILES>\n";
}

std::string RenameElement(const std::string& name, const std::string& folder) {
    return "<RENAME-FILES Name=\"" + name + "\">" + Plugs() + "<DIRECTORIES><DIR Name=\"{Par.Work}\\" + folder +
           "\\drop\\{L.LineContent}\"/></DIRECTORIES><FILES><FILE Old=\"*.txt\" New=\"*.ren\"/></FILES>"
           "</RENAME-FILES>\n";
}

const ACTION_CASE kActions[] = {
    {"Del", "del", DeleteElement},        {"Write", "write", WriteElement},
    {"Copy from", "from", CopyFromElement}, {"Copy into", "into", CopyIntoElement},
    {"Ren", "ren", RenameElement},
};

class ServicePaths : public InstalledServiceFixture {
protected:
    void SetUp() override {
        InstalledServiceFixture::SetUp();
        Set("Settings", "ExecuteInfoLevel", "4");
        work_ = dir_.join("work");
        MakeDir(work_);
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\parameters.xml", ParametersXml(work_)));
    }
    std::string RunReport(const std::string& object, const char* key, const std::string& insert) {
        return "(Info) " + object + ": " + Catalog(key, insert.c_str(), "RUNINFO");
    }
    std::string work_;
};

}  // namespace

TEST_F(ServicePaths, LinesThatLeaveThePoolsFolderAreRefusedInEveryAction) {
    // Where each refused line would lead from <folder>\drop, a victim that
    // must stay as it is: two levels up is Work itself, one level up the
    // action's folder; the absolute line names a folder beside Work.
    const std::string outsideWork = dir_.join("x");
    const std::vector<std::string> refused = {
        "..\\..\\x", "..\\x", "a\\..\\..\\x", ".\\..\\x", outsideWork, "C:\\x", "\\\\host\\share\\x",
    };
    std::string lines;
    for (const std::string& line : refused) lines += line + "\r\n";
    lines += "sub\\x\r\n";
    const std::string linesFile = dir_.join("lines.txt");
    MakeFile(linesFile, lines);

    std::vector<std::string> victims = {work_ + "\\x", outsideWork};
    MakeDir(work_ + "\\x");
    MakeDir(outsideWork);
    for (const ACTION_CASE& a : kActions) {
        const std::string folder = work_ + "\\" + a.folder;
        MakeDir(folder);
        MakeDir(folder + "\\x");
        victims.push_back(folder + "\\x");
        MakeDir(folder + "\\drop");
        MakeDir(folder + "\\drop\\sub");
        MakeDir(folder + "\\drop\\sub\\x");
        MakeFile(folder + "\\drop\\sub\\x\\inside.txt", "inside");
        MakeDir(folder + "\\drop\\a");
        MakeDir(folder + "\\src");
        MakeFile(folder + "\\src\\copied.txt", "copied");
        MakeDir(folder + "\\out");
        ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\" + a.folder + ".vexil",
                                           LinesPool(a.name, linesFile, a.element(a.name, a.folder), a.name)));
    }
    for (const std::string& victim : victims) MakeFile(victim + "\\victim.txt", "victim");
    InstallAndStart();

    for (const ACTION_CASE& a : kActions) {
        for (const std::string& line : refused) {
            std::string path = work_ + "\\" + a.folder + "\\drop\\" + line;
            if (a.element == WriteElement) path += ".txt";
            EXPECT_TRUE(WaitForLog(RunReport(a.name, "PathLeavesFolder", path), kRunsMs)) << a.name << " " << line;
        }
    }
    // The line that stays inside does its work in each action.
    const std::string inside = "\\drop\\sub\\x";
    EXPECT_TRUE(WaitFor(Gone, work_ + "\\del" + inside + "\\inside.txt", kRunsMs));
    EXPECT_TRUE(WaitFor(Exists, work_ + "\\write" + inside + ".txt", kRunsMs));
    EXPECT_TRUE(WaitFor(Exists, work_ + "\\from\\out\\inside.txt", kRunsMs));
    EXPECT_TRUE(WaitFor(Exists, work_ + "\\into" + inside + "\\copied.txt", kRunsMs));
    EXPECT_TRUE(WaitFor(Exists, work_ + "\\ren" + inside + "\\inside.ren", kRunsMs));
    EXPECT_EQ(StopAndWait(10000).dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));

    // Nothing outside the drops was deleted, renamed or written, and no
    // copy read from there.
    for (const std::string& victim : victims) {
        EXPECT_EQ(Names(victim), std::vector<std::string>{"victim.txt"}) << victim;
        EXPECT_EQ(testsupport::ReadFile(victim + "\\victim.txt"), "victim") << victim;
        EXPECT_FALSE(Exists(victim + ".txt")) << victim;
    }
    EXPECT_FALSE(Exists("C:\\x.txt"));
    EXPECT_FALSE(Exists("C:\\x\\copied.txt"));
    EXPECT_EQ(Names(work_ + "\\from\\out"), std::vector<std::string>{"inside.txt"});
}

// A pool that takes whole paths from its lines chose to let them name any
// place: each line's folder is copied, then deleted.
TEST_F(ServicePaths, LinesThatAreWholePathsStillCopyAndDelete) {
    const std::vector<std::string> folders = {dir_.join("one"), work_ + "\\two"};
    std::string lines;
    for (const std::string& folder : folders) {
        MakeDir(folder);
        MakeFile(folder + "\\" + folder.substr(folder.size() - 3) + ".txt", "whole");
        lines += folder + "\r\n";
    }
    const std::string linesFile = dir_.join("whole.txt");
    MakeFile(linesFile, lines);
    MakeDir(work_ + "\\out");
    const std::string action =
        "<COPY-FILES Name=\"Whole copy\">" + Plugs() +
        "<DIRECTORIES><DIR Source=\"{L.LineContent}\" Dest=\"{Par.Work}\\out\"/></DIRECTORIES>" + kAllFiles +
        "</COPY-FILES>\n"
        "<DELETE-FILES Name=\"Whole delete\">" + Plugs() +
        "<DIRECTORIES><DIR Name=\"{L.LineContent}\"/></DIRECTORIES></DELETE-FILES>\n";
    std::string pool = LinesPool("Whole", linesFile, action, "Whole copy");
    pool.insert(pool.find("</LINKS>"), LinkElement("Whole copy", 2, "Whole delete"));
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\whole.vexil", pool));
    InstallAndStart();

    EXPECT_TRUE(WaitFor(Exists, work_ + "\\out\\one.txt", kRunsMs)) << Log();
    EXPECT_TRUE(WaitFor(Exists, work_ + "\\out\\two.txt", kRunsMs)) << Log();
    for (const std::string& folder : folders) {
        EXPECT_TRUE(WaitFor(Gone, folder + "\\" + folder.substr(folder.size() - 3) + ".txt", kRunsMs)) << Log();
    }
    const std::string refusal = Catalog("PathLeavesFolder", "|", "RUNINFO");
    EXPECT_FALSE(Contains(Log(), refusal.substr(refusal.find('|') + 1))) << Log();
}
