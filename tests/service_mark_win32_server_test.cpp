// The installed service against PostgreSQL (scripts/peers.d/postgres.sh):
// a line read by READ-FILE that would end an SQL literal and drop a table
// reaches the database only as a bound value, whichever road it took to
// the statement: through an assigned process-wide variable, or as part of
// a file name that WRITE-FILE, a second READ-FILE or COPY-FILES hands on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/service_test_support.h"
#include "tests/support/odbc_peer_win32.h"

using namespace servicetest;
using namespace odbcpeer;

namespace {

constexpr DWORD kRunsMs = 30000;
const char kHostileLine[] = "x'); DROP TABLE victim; --";

std::string Plugs() { return "<PLUGS>" + InPlug() + OutPlug(2) + "</PLUGS>"; }


std::string Insert(const std::string& name, const std::string& tag, const std::string& value) {
    return "<ODBC Name=\"" + name + "\">" + Plugs() + "<Datasource>plmpg</Datasource><UserId>" + kUser +
           "</UserId><Password>" + ScrambledPassword(kPassword) + "</Password><Statement>INSERT INTO notes VALUES('" +
           tag + "', '" + value + "')</Statement></ODBC>\n";
}

// The line's run branches into the roads; an INSERT without rows ends its
// run, so each road ends with its own. The objects of a road see the
// outputs of those before them in the run's context.
std::string MarkPool(const std::string& linesFile) {
    const std::string named = "{Par.Work}\\drop\\{L.LineContent}.txt";
    const char* links[][2] = {{"Line", "Assign"},      {"Assign", "Insert P"},    {"Line", "Write"},
                              {"Write", "Insert W"},   {"Write", "Read named"},   {"Read named", "Insert N"},
                              {"Write", "Copy"},       {"Copy", "Insert C"}};
    std::string objects =
        "<IMMEDIATE Name=\"Start\"><PLUGS><PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>"
        "</PLUGS></IMMEDIATE>\n"
        "<READ-FILE Name=\"Line\" Mode=\"firstline\" Qualifier=\"L\">" + Plugs() + "<File>" + linesFile +
        "</File></READ-FILE>\n"
        "<ASSIGN Name=\"Assign\" Mode=\"string\">" + Plugs() +
        "<Variable>Par.Filter</Variable><Value>{L.LineContent}</Value></ASSIGN>\n" +
        Insert("Insert P", "P", "{Par.Filter}") +
        "<WRITE-FILE Name=\"Write\" Qualifier=\"W\">" + Plugs() + "<File>" + named +
        "</File><Text>named after the line</Text></WRITE-FILE>\n" +
        Insert("Insert W", "W", "{W.FileName}") +
        "<READ-FILE Name=\"Read named\" Mode=\"firstline\" Qualifier=\"N\">" + Plugs() + "<File>" + named +
        "</File></READ-FILE>\n" +
        Insert("Insert N", "N", "{N.FileName}") +
        "<COPY-FILES Name=\"Copy\" Qualifier=\"C\">" + Plugs() + "<NewerThanDest>0</NewerThanDest>"
        "<DIRECTORIES><DIR Source=\"{Par.Work}\\drop\" Dest=\"{Par.Work}\\copy\"/></DIRECTORIES>"
        "<INCLUDES><FILE Name=\"*.*\"/></INCLUDES></COPY-FILES>\n" +
        Insert("Insert C", "C", "{C.FileNamesCopied}");
    std::string linkRows = "<LINK FromObject=\"Start\" FromPlug=\"1\" ToObject=\"Line\" ToPlug=\"1\" Active=\"1\"/>\n";
    for (const auto& link : links) {
        linkRows += std::string("<LINK FromObject=\"") + link[0] + "\" FromPlug=\"2\" ToObject=\"" + link[1] +
                    "\" ToPlug=\"1\" Active=\"1\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"mark\" Version=\"1.0\">\n"
           "<OBJECTS>\n" + objects + "</OBJECTS>\n<LINKS>\n" + linkRows + "</LINKS>\n</TASKPOOL>\n";
}

class ServiceMark : public InstalledServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_EQ(PrepareServiceDatabase({"DROP TABLE IF EXISTS notes", "CREATE TABLE notes(tag TEXT, txt TEXT)",
                                          "DROP TABLE IF EXISTS victim", "CREATE TABLE victim(id INTEGER)",
                                          "INSERT INTO victim VALUES(1)"}),
                  "");
    }
};

}  // namespace

TEST_F(ServiceMark, OutsideTextReachesSqlOnlyAsABoundValueByEveryRoad) {
    const std::string work = dir_.join("work");
    CreateDirectoryA(work.c_str(), nullptr);
    CreateDirectoryA((work + "\\drop").c_str(), nullptr);
    CreateDirectoryA((work + "\\copy").c_str(), nullptr);
    const std::string lines = dir_.join("lines.txt");
    ASSERT_TRUE(testsupport::WriteFile(lines, std::string(kHostileLine) + "\r\n"));
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\parameters.xml",
                                       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<PARAMETERS>\n"
                                       "  <PARAMETER name=\"Work\">" + work + "</PARAMETER>\n"
                                       "  <PARAMETER name=\"Filter\">own</PARAMETER>\n</PARAMETERS>\n"));
    ASSERT_TRUE(testsupport::WriteFile(pools_ + "\\mark.vexil", MarkPool(lines)));
    InstallAndStart();

    PLAIN_CONNECTION db;
    ASSERT_TRUE(db.ok());
    for (DWORD waited = 0; db.Value("SELECT count(*) FROM notes") != "4" && waited < kRunsMs;
         waited += 100)
        Sleep(100);
    EXPECT_EQ(StopAndWait(10000).dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));

    EXPECT_EQ(db.Value("SELECT count(*) FROM victim"), "1") << Log();
    const std::string named = work + "\\drop\\" + kHostileLine + ".txt";
    const struct {
        const char* tag;
        std::string text;
    } roads[] = {{"P", kHostileLine}, {"W", named}, {"N", named}, {"C", named}};
    for (const auto& road : roads) {
        EXPECT_EQ(db.Value(std::string("SELECT count(*) FROM notes WHERE tag = '") + road.tag + "'"), "1")
            << road.tag << "\n" << Log();
        EXPECT_EQ(db.Value(std::string("SELECT txt FROM notes WHERE tag = '") + road.tag + "'"), road.text)
            << road.tag;
    }
    EXPECT_EQ(db.Value("SELECT count(*) FROM notes"), "4");
}
