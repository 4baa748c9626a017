// Task pool files: what the reader refuses and how it says so, what it
// passes over, how links find their ends, the writer's round trip, unique
// names and the loading of a whole directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/flowctl_condition.h"
#include "engine/flowctl_stop.h"
#include "engine/link.h"
#include "engine/object.h"
#include "engine/plug.h"
#include "engine/pool_test_support.h"
#include "engine/task_pool.h"
#include "engine/task_pool_set.h"
#include "foundation/clock.h"
#include "tests/support/test_support.h"

using pooltest::ReportLog;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using Lines = std::vector<std::string>;

namespace {

// Goes before the pool texts built in this file. The refusal cases spell out their own declaration
// or leave it out, since one of them needs it absent to bring up XmlCtlBadHeader.
const char kHeader[] = "<?xml version=\"1.0\"?>\n";

// Walks the pool from FirstObject along Next, so a comparison with the result checks the order of
// the objects as well. An object without a name counts as "", because a std::string cannot be
// built from null.
std::vector<std::string> ObjectNames(const TASK_POOL& pool) {
    std::vector<std::string> names;
    for (OBJECT* o = pool.FirstObject(); o != nullptr; o = o->Next())
        names.push_back(o->ObjectName() != nullptr ? o->ObjectName() : "");
    return names;
}

// Fetches one header field as a string the tests can compare directly. GetHeaderText has to end
// the text with a zero byte, as the array starts unset.
std::string Header(const TASK_POOL& pool, int32_t id) {
    char text[300];
    pool.GetHeaderText(id, text, sizeof text);
    return text;
}

// "from.plug->to.plug" for each link, with "(inactive)" for inert ones.
std::vector<std::string> LinkTexts(TASK_POOL& pool) {
    std::vector<std::string> texts;
    for (OBJECT_LINK* l = pool.FirstLink(); l != nullptr; l = l->NextLink()) {
        // Both ends must be resolved and named, as neither is tested for null here.
        std::string text = std::string(l->LinkFromObject()->ObjectName()) + "." +
                           std::to_string(l->LinkFromPlugId()) + "->" +
                           l->LinkToObject()->ObjectName() + "." +
                           std::to_string(l->LinkToPlugId());
        if (l->IsLinkActive() == 0) text += " (inactive)";
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

// Loads each file into a fresh pool and expects -1 together with exactly the listed reports, so an
// extra report fails a case as surely as a missing one.
TEST(TaskPoolFile, RefusedFilesAreReportedWithWhereAndWhy) {
    struct CASE {
        const char* name;
        const char* content;  // null: no file
        Lines expected;       // "%path" stands for the file's path
    };
    const CASE cases[] = {
        {"missing", nullptr, {"FileExistsNot %path 0 0"}},
        {"malformed", "<?xml version=\"1.0\"?>\n<TASKPOOL>\n  <OBJECTS>\n</TASKPOOL>\n",
         {"XmlCtlUnmatchingAntitag %path 4 12"}},
        {"no header", "<TASKPOOL/>", {"XmlCtlBadHeader %path 1 1"}},
        {"lower-case root", "<?xml version=\"1.0\"?><taskpool></taskpool>",
         {"BadRootNode %path TASKPOOL"}},
        {"action without class", "<?xml version=\"1.0\"?><TASKPOOL><OBJECTS>"
                                 "<STOP Name=\"S\"/><COPY-FILES Name=\"C\"/></OBJECTS></TASKPOOL>",
         {"ObjectClassMissing %path COPY-FILES"}},
    };
    TempDir dir;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.join(std::string(c.name) + ".vexil");
        // With null content nothing is written, so the path names a file that does not exist.
        if (c.content != nullptr) {
            ASSERT_TRUE(WriteFile(path, c.content));
        }
        ReportLog log;
        TASK_POOL pool;
        EXPECT_EQ(pool.LoadTaskPoolFile(path.c_str()), -1);
        Lines expected;
        // Each expected line must contain "%path", whose length is the 5: without it find gives
        // npos and replace throws.
        for (std::string line : c.expected) expected.push_back(line.replace(line.find("%path"), 5, path));
        EXPECT_EQ(log.Take(), expected);
    }
}

// Links name their objects after trimming and without regard to case and
// land on the first of two same names; what they cannot find they drop. An
// element that is no keyword (case counts) is passed over with its links.
TEST(TaskPoolFile, ObjectsAndLinksAsTheFileGivesThem) {
    // LINKS stands before OBJECTS on purpose: link ends can only be looked up once all objects are
    // read. Of the seven links two survive. The others fail on an unknown name, a plug 9 that
    // First lacks, a blank name, a left-out FromPlug, and an object whose lower-case element was
    // passed over. A left-out FromPlug means plug 0, which Second has and First has not, so the
    // same omission keeps one link and drops another.
    const std::string text = std::string(kHeader) +
        "<TASKPOOL Name=\"Attribute\" Raster=\"10\" Version=\"2.0\">\n"
        " <LINKS>\n"
        "  <LINK FromObject=\" first \" FromPlug=\"1\" ToObject=\"Second\" ToPlug=\"1\"/>\n"
        "  <LINK FromObject=\"Missing\" FromPlug=\"1\" ToObject=\"Second\" ToPlug=\"1\"/>\n"
        "  <LINK FromObject=\"First\" FromPlug=\"9\" ToObject=\"Second\" ToPlug=\"1\"/>\n"
        "  <LINK FromObject=\"  \" FromPlug=\"1\" ToObject=\"Second\" ToPlug=\"1\"/>\n"
        "  <LINK FromObject=\"First\" ToObject=\"Second\" ToPlug=\"1\"/>\n"
        "  <LINK FromObject=\"Second\" ToObject=\"First\" ToPlug=\"1\" Active=\"0\"/>\n"
        "  <LINK FromObject=\"Lower\" FromPlug=\"1\" ToObject=\"First\" ToPlug=\"1\"/>\n"
        " </LINKS>\n"
        " <Name>Child</Name>\n"
        " <OBJECTS>\n"
        "  <timer Name=\"Lower\"><PLUGS><PLUG Id=\"1\"/></PLUGS></timer>\n"
        "  <UNKNOWN Name=\"Other\"/>\n"
        "  <CONDITION Name=\"First\"><PLUGS><PLUG Id=\"1\" Val=\"1\"/></PLUGS></CONDITION>\n"
        "  <STOP Name=\"FIRST \"><PLUGS><PLUG Id=\"1\"/></PLUGS></STOP>\n"
        "  <STOP Name=\"Second\"><PLUGS><PLUG Id=\"0\"/><PLUG Id=\"1\"/></PLUGS></STOP>\n"
        " </OBJECTS>\n"
        " <OBJECTS><STOP Name=\"Ignored\"/></OBJECTS>\n"
        " <Grid>7</Grid>\n"
        "</TASKPOOL>\n";
    TempDir dir;
    std::string path = dir.join("pool.vexil");
    ASSERT_TRUE(WriteFile(path, text));
    ReportLog log;
    TASK_POOL pool;
    ASSERT_EQ(pool.LoadTaskPoolFile(path.c_str()), 0);
    // Dropped links and passed-over elements are silent: the load succeeds and reports nothing.
    EXPECT_EQ(log.Take(), Lines{});
    // "FIRST " keeps its trailing space, so trimming belongs to the comparison and not to the
    // stored name. "Ignored" is absent because a second OBJECTS element is not read.
    EXPECT_EQ(ObjectNames(pool), (Lines{"First", "FIRST ", "Second"}));
    EXPECT_EQ(LinkTexts(pool), (Lines{"First.1->Second.1", "Second.0->First.1 (inactive)"}));
    // The Name child element wins over the Name attribute of the root.
    EXPECT_EQ(Header(pool, PoolHeaderName), "Child");
    // Raster comes from an attribute and Grid from a child element: the reader takes either form.
    EXPECT_EQ(Header(pool, PoolHeaderRaster), "10");
    EXPECT_EQ(Header(pool, PoolHeaderGrid), "7");
    EXPECT_EQ(Header(pool, PoolHeaderVersion), "2.0");
    // The file says nothing of Demo, and the field then reads "0".
    EXPECT_EQ(Header(pool, PoolHeaderDemo), "0");
}

// What is written reads back into the same pool: writing that again gives
// the same text. Grid and Raster are child elements of the root.
TEST(TaskPoolFile, WrittenPoolReadsBackTheSame) {
    // Mixes what a writer could easily lose: an escaped ampersand, plugs with differing sets of
    // attributes, compare rows, an inactive object, an inactive link from an object to itself, and
    // a condition with no content at all.
    const std::string text = std::string(kHeader) +
        "<TASKPOOL Demo=\"1\" Name=\"Round\" ReadOnly=\"1\" Version=\"3.1\">"
        "<Grid>20</Grid><Raster>5</Raster>"
        "<OBJECTS>"
        "<CONDITION Name=\"Check\" Mode=\"varcompare\" Qualifier=\"Q\" Outline=\"1,2,3,4\">"
        "<PromptTrue>yes &amp; more</PromptTrue><ExistFile>C:\\x.txt</ExistFile>"
        "<PLUGS><PLUG Type=\"in\" Dir=\"180\" Id=\"3\"/><PLUG Type=\"out\" Id=\"1\" Val=\"1\"/>"
        "<PLUG Type=\"out\" Id=\"2\" Val=\"0\" Pos=\"40\"/></PLUGS>"
        "<VAR-COMPARE><ITEM Var=\"Par.Mode\" Op=\"EQ\" Value=\"full\" Type=\"string\"/>"
        "<ITEM Var=\"Count\" Op=\"GT\" Value=\"2\" Type=\"long\"/></VAR-COMPARE>"
        "</CONDITION>"
        "<STOP Name=\"End\" Active=\"0\"><PLUGS><PLUG Id=\"1\"/></PLUGS></STOP>"
        "<CONDITION Name=\"Plain\"/>"
        "</OBJECTS>"
        "<LINKS><LINK FromObject=\"Check\" FromPlug=\"1\" ToObject=\"End\" ToPlug=\"1\"/>"
        "<LINK FromObject=\"Check\" FromPlug=\"2\" ToObject=\"Check\" ToPlug=\"3\" Active=\"0\"/>"
        "</LINKS></TASKPOOL>\n";
    TempDir dir;
    const std::string source = dir.join("source.vexil");
    const std::string first = dir.join("first.vexil");
    const std::string second = dir.join("second.vexil");
    ASSERT_TRUE(WriteFile(source, text));
    ReportLog log;
    TASK_POOL original;
    ASSERT_EQ(original.LoadTaskPoolFile(source.c_str()), 0);
    ASSERT_EQ(original.SaveTaskPoolFile(first.c_str(), 0), 0);
    // A second pool reads the first output, so nothing kept in memory by the original can hide a
    // value that was not written.
    TASK_POOL reread;
    ASSERT_EQ(reread.LoadTaskPoolFile(first.c_str()), 0);
    ASSERT_EQ(reread.SaveTaskPoolFile(second.c_str(), 0), 0);
    EXPECT_EQ(log.Take(), Lines{});

    const std::string written = ReadFile(first);
    // Two equal outputs only show that the written form is stable. A value lost in the first save
    // would be missing from both, which is why the checks below compare with the original pool and
    // with literal values.
    EXPECT_EQ(ReadFile(second), written);
    EXPECT_EQ(ObjectNames(reread), (Lines{"Check", "End", "Plain"}));
    EXPECT_EQ(LinkTexts(reread), (Lines{"Check.1->End.1", "Check.2->Check.3 (inactive)"}));
    for (int32_t id : {PoolHeaderDemo, PoolHeaderGrid, PoolHeaderName, PoolHeaderRaster,
                       PoolHeaderReadOnly, PoolHeaderVersion})
        EXPECT_EQ(Header(reread, id), Header(original, id)) << id;
    // The cast relies on file order: the first object is "Check", a CONDITION element.
    auto* check = static_cast<FLOWCTL_CONDITION*>(reread.FirstObject());
    // Fields are parted by tabs in the order Var, Op, Value, Type, and rows by a line feed, with
    // none after the last row.
    EXPECT_STREQ(check->CompareRows(), "Par.Mode\tEQ\tfull\tstring\nCount\tGT\t2\tlong");
    EXPECT_NE(written.find("<Grid>20</Grid>"), std::string::npos) << written;
    EXPECT_NE(written.find("<Raster>5</Raster>"), std::string::npos) << written;
    // The element must replace the attribute; writing both would pass the two checks above.
    EXPECT_EQ(written.find("Grid=\""), std::string::npos) << written;
}

// Names end at 199 characters here. When a number has to be added to a long name, the text before
// it is cut, since cutting the number could bring back a name already taken.
TEST(TaskPoolNames, MakeNameUniqueKeepsTheNumberWhole) {
    const std::string longName(199, 'x');
    const std::string longNine = std::string(197, 'y') + " 9";
    struct CASE {
        Lines others;
        std::string name;
        std::string expected;
    };
    // A name that ends in a number counts on from it: "Copy 7" becomes "Copy 8", not "Copy 7 2".
    // The 199 x are cut to 197 to make room for " 2". The y name holds 197 letters and " 9"; the
    // next number takes one character more, so 196 letters and " 10" again make 199. The " copy "
    // case shows that case and outer blanks do not make a name different.
    const CASE cases[] = {
        {{"Copy", "Copy 2"}, "Copy", "Copy 3"},
        {{"Copy 7"}, "Copy 7", "Copy 8"},
        {{" copy "}, "Copy", "Copy 2"},
        {{"Other"}, "Alone", "Alone"},
        {{longName}, longName, std::string(197, 'x') + " 2"},
        {{longName, std::string(197, 'x') + " 2"}, longName, std::string(197, 'x') + " 3"},
        {{longNine}, longNine, std::string(196, 'y') + " 10"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TASK_POOL pool;
        for (const std::string& other : c.others) {
            auto* object = new FLOWCTL_STOP(&pool);
            object->SetObjectName(other.c_str());
            pool.AddObject(object);
        }
        // The object is already in the pool when its name is checked, so it must not count as its
        // own rival: "Alone" stays as it is.
        auto* object = new FLOWCTL_STOP(&pool);
        object->SetObjectName(c.name.c_str());
        pool.AddObject(object);
        EXPECT_EQ(pool.MakeNameUnique(object), 0);
        EXPECT_EQ(object->ObjectName(), c.expected);
    }
}

// A file that fails takes no place among the thousand; every file of the
// list that is not loaded is named in a report.
TEST(TaskPoolSet, LoadsTheFirstThousandGoodFilesAndNamesTheRest) {
    TempDir dir;
    std::string list;
    const std::string good = std::string(kHeader) + "<TASKPOOL><OBJECTS><STOP/></OBJECTS></TASKPOOL>";
    // Numbers 0 to 1001 make 1002 files, of which number 3 is broken. The thousandth good one is
    // therefore pool1000, and only pool1001 is left over. Were the broken file given a place,
    // pool1000 would be left out too.
    for (int i = 0; i < 1002; ++i) {
        std::string name = "pool" + std::to_string(i) + ".vexil";
        ASSERT_TRUE(WriteFile(dir.join(name), i == 3 ? "broken" : good));
        list += name + "\n";
    }
    ReportLog log;
    TASK_POOL_SET* set = CreateTaskPoolSet();
    ASSERT_NE(set, nullptr);
    // Joined with an empty name, so that its length is exactly the part to cut from a reported
    // path to leave the file name.
    const std::string directory = dir.join("");
    EXPECT_EQ(LoadTaskPools(set, directory.c_str(), list.c_str()), 0);
    EXPECT_EQ(set->capacity, 1000);
    EXPECT_EQ(set->count, 1000);
    int loaded = 0;
    Lines other;
    for (const pooltest::REPORT& r : log.All()) {
        if (r.key == "TaskPoolLoaded")
            ++loaded;
        else
            other.push_back(r.key + " " + r.insert1.substr(directory.size()));
    }
    EXPECT_EQ(loaded, 1000);
    // The order matters: the broken file is reported while loading goes on, the left-over file
    // only after the set is full.
    EXPECT_EQ(other, (Lines{"XmlCtlBadHeader pool3.vexil", "TaskPoolLimit pool1001.vexil"}));
    EXPECT_EQ(StartAllTaskPools(set), 0);
    EXPECT_EQ(TickAllTaskPools(set), 0);
    StopAllTaskPools(set);
    FreeTaskPoolSet(set);
}

TEST(TaskPoolSet, AnEmptyListLoadsNothing) {
    ReportLog log;
    TASK_POOL_SET* set = CreateTaskPoolSet();
    ASSERT_NE(set, nullptr);
    // No path is ever built from the directory, so one that does not exist brings no report.
    EXPECT_EQ(LoadTaskPools(set, "nowhere", ""), 0);
    EXPECT_EQ(set->count, 0);
    EXPECT_EQ(log.Take(), Lines{});
    FreeTaskPoolSet(set);
}

namespace {

// The time the test clock gives; the test sets it before each pass.
DATE_TIME g_passTime;

void PassTestClock(int, DATE_TIME* dt) { *dt = g_passTime; }

}  // namespace

// A pass leaves a pool alone while its timer is quiet and asks it again once
// the quiet ends, or when the clock is set back before the pass that found it.
TEST(TaskPoolSet, AQuietPoolIsAskedAgainWhenItsTimeComes) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.join("noon.vexil"),
                          std::string(kHeader) +
                              "<TASKPOOL><OBJECTS><TIMER Name=\"Noon\"><TimeFix>12:00:00</TimeFix></TIMER>"
                              "</OBJECTS></TASKPOOL>"));
    // Must come before the pools are started and ticked, so that no step sees the real time.
    SetClockForTesting(PassTestClock);
    ReportLog log;
    TASK_POOL_SET* set = CreateTaskPoolSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(LoadTaskPools(set, dir.join("").c_str(), "noon.vexil"), 0);
    ASSERT_EQ(StartAllTaskPools(set), 0);
    struct PASS {
        const char* at;
        int firings;  // TimerFired reports so far
        const char* quietUntil;
    };
    // The pool is ticked only in the passes at 11:59:58, 12:00:00, 00:00:00 and 12:00:59; in the
    // others the record still holds. The step back to 12:00:10 stays behind 12:00:00, when the
    // record was made, so it does not wake the pool. After a firing the quiet reaches only to
    // midnight, and the pass there finds the next noon. The last pass comes 59 seconds after noon
    // and still fires.
    const PASS passes[] = {
        {"2024-03-05 11:59:58", 0, "2024-03-05 12:00:00"},
        {"2024-03-05 11:59:59", 0, "2024-03-05 12:00:00"},
        {"2024-03-05 12:00:00", 1, "2024-03-06 00:00:00"},
        {"2024-03-05 12:00:40", 1, "2024-03-06 00:00:00"},
        // Set back: the slot it fired for gives no second firing.
        {"2024-03-05 12:00:10", 1, "2024-03-06 00:00:00"},
        {"2024-03-05 23:59:59", 1, "2024-03-06 00:00:00"},
        {"2024-03-06 00:00:00", 1, "2024-03-06 12:00:00"},
        {"2024-03-06 12:00:59", 2, "2024-03-07 00:00:00"},
    };
    for (const PASS& p : passes) {
        SCOPED_TRACE(p.at);
        ParseDateTime(p.at, &g_passTime);
        EXPECT_EQ(TickAllTaskPools(set), 0);
        int firings = 0;
        // Counted afresh over the whole log, which is not emptied between passes, so the expected
        // numbers add up.
        for (const pooltest::REPORT& r : log.All()) firings += r.key == "TimerFired" ? 1 : 0;
        EXPECT_EQ(firings, p.firings);
        // Stops the test here if no quiet time was found, as until would then mean nothing.
        ASSERT_TRUE(set->quiet[0].known);
        // Room for the 19 characters of date and time and the closing zero byte.
        char until[20];
        FormatDateTime(&set->quiet[0].until, until, sizeof until);
        EXPECT_STREQ(until, p.quietUntil);
    }
    StopAllTaskPools(set);
    FreeTaskPoolSet(set);
    // The clock is shared by the whole process, so tests that run later must not inherit this one.
    SetClockForTesting(nullptr);
}

