/*
 * Checks the code that actions share: storing a run's result and outputs, expanding a path that
 * may hold outside text, and the list and password attributes. The table tests build a fresh log,
 * action and context, or a freshly parsed document, for each row, so no row sees what another left
 * behind. List tests go through Parse and compare the joined text that LoadListAttribute leaves.
 * SCOPED_TRACE puts the row's inputs into a failure message, since the rows share their check
 * lines.
 */
#include "actions/action.h"

#include <gtest/gtest.h>

#include <string>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/scrambler.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "foundation/xml/xml_writer.h"

namespace {

// The tab in the column names makes two columns, so a row reads "s1\td1". kNames has one column
// and its rows hold no tab.
const LIST_ATTRIBUTE kPairs = {"DIRECTORIES", "DIR", "Source\tDest"};
const LIST_ATTRIBUTE kNames = {"INCLUDES", "FILE", "Name"};

// A synchronous action that ends every run with a result and one output.
class FINISHING_ACTION : public ACTION {
public:
    using ACTION::ACTION;
    // StoreRunResult has to come before the output: with ClearVars set it empties the context and
    // would take Count away again. Its answer decides whether Count is written at all.
    void Execute(RUN_CONTEXT* context) override {
        OBJECT::Execute(context);
        if (StoreRunResult(context, ResultOk)) context->SetOutputLong(Qualifier(), "Count", 3);
    }
};

// The root is obtained from the document, so the two stay together for as long as a test uses the
// root.
struct LOADED {
    XML_DOCUMENT document;
    XML_ELEMENT* root = nullptr;
};

// Puts the XML declaration in front, so that a test names only its element. On a parse error root
// stays null; callers assert the answer before they use it.
bool Parse(LOADED* loaded, const std::string& element) {
    int32_t line = 0;
    int32_t column = 0;
    std::string text = "<?xml version=\"1.0\"?>" + element;
    if (loaded->document.ParseText(text.c_str(), &line, &column) != 0) return false;
    loaded->root = loaded->document.RootElement();
    return true;
}

// A null text becomes "(none)", because building a std::string from a null pointer is undefined
// and would hide which check failed.
std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

}  // namespace

TEST(ActionOutputs, ClearVarsAndCreateVarsDecideWhatTheContextHolds) {
    // The third row, for example, sets both flags: Old is cleared first, then Q.Count is written,
    // so exactly one variable remains. A qualifier of blanks counts as none and gives plain
    // "Count" without a dot.
    struct CASE {
        const char* clearVars;
        const char* createVars;
        const char* qualifier;
        bool keepsOldVariable;
        const char* outputName;  // null: no output written
    } cases[] = {
        {"0", "1", "Copy1", true, "Copy1.Count"},
        {"0", "1", "  ", true, "Count"},
        {"1", "1", "Q", false, "Q.Count"},
        {"0", "0", "Q", true, nullptr},
        {"1", "0", "Q", false, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.clearVars) + c.createVars + c.qualifier);
        actiontest::REPORT_LOG log;
        FINISHING_ACTION action(&log);
        action.SetAttributeByName("ClearVars", c.clearVars);
        action.SetAttributeByName("CreateVars", c.createVars);
        action.SetAttributeByName("Qualifier", c.qualifier);
        RUN_CONTEXT context;
        context.SetTextVariable("Old", "x");
        action.Execute(&context);
        // The result code is set whatever the two flags say, also in the rows without an output.
        EXPECT_EQ(context.ResultCode(), ResultOk);
        EXPECT_EQ(context.FindVariable("Old") != nullptr, c.keepsOldVariable);
        int outputs = 0;
        // Counts what is not Old, so an output stored under a wrong name or a second one fails
        // here too, not just a missing one.
        for (VARIABLE* v = context.First(); v != nullptr; v = v->next) outputs += v->NameEquals("Old") ? 0 : 1;
        EXPECT_EQ(outputs, c.outputName != nullptr ? 1 : 0);
        if (c.outputName != nullptr) {
            ASSERT_NE(context.FindVariable(c.outputName), nullptr);
            EXPECT_EQ(context.FindVariable(c.outputName)->LongValue(), 3);
        }
    }
}

TEST(ActionOutputs, ResetKeepsTheCurrentRunContext) {
    actiontest::REPORT_LOG log;
    FINISHING_ACTION action(&log);
    RUN_CONTEXT context;
    // The run comes first because it is what hands the context to the action; Reset must then
    // leave it in place.
    action.Execute(&context);
    EXPECT_EQ(action.Reset(), 0);
    EXPECT_EQ(action.CurrentRunContext(), &context);
}

// Where the pool's own text comes first, outside text may not take the
// path out of the folder that text names; a path it begins is the pool's
// whole choice, and the pool's own texts are never restricted.
TEST(ActionPath, OutsideTextThatWouldLeaveThePoolsFolderIsRefused) {
    // "..\..\x" behind C:\w\drop climbs to C:\x and is refused, while "sub\x" stays below the
    // folder. "C:\x" passes because the pool's text is the reference alone. The fifth row also
    // climbs, but with the pool's own text and without using Line.
    const struct {
        const char* line;
        const char* text;
        int rc;
        const char* path;
        VALUE_ORIGIN origin;
    } cases[] = {
        {"..\\..\\x", "{Work}\\drop\\{Line}.txt", kPathRefused, "kept", OriginTaskPool},
        {"\\\\host\\share\\x", "{Work}\\drop\\{Line}", kPathRefused, "kept", OriginTaskPool},
        {"sub\\x", "{Work}\\drop\\{Line}.txt", 0, "C:\\w\\drop\\sub\\x.txt", OriginOutside},
        {"C:\\x", "{Line}", 0, "C:\\x", OriginOutside},
        {"x", "{Work}\\..\\up", 0, "C:\\w\\..\\up", OriginTaskPool},
        {"x", "{Work}\\{Line}\\a-name-that-does-not-fit", -3, "kept", OriginTaskPool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " in " + c.text);
        actiontest::REPORT_LOG log;
        FINISHING_ACTION action(&log);
        RUN_CONTEXT context;
        context.SetTextVariable("Work", "C:\\w");
        context.SetTextVariable("Line", c.line, OriginOutside);
        // The preset "kept" shows that a failed call leaves the buffer alone. Its 24 characters
        // hold the longest accepted path (19 and the terminator), but not the 31 characters of the
        // last row.
        char buffer[24] = "kept";
        VALUE_ORIGIN origin = OriginTaskPool;
        EXPECT_EQ(ExpandPath(&action, &context, c.text, buffer, sizeof buffer, &origin), c.rc);
        EXPECT_STREQ(buffer, c.path);
        EXPECT_EQ(origin, c.origin);
        const std::vector<actiontest::REPORT> refused = log.WithKey("PathLeavesFolder");
        // A path that is too long answers -3 without this report; only a refusal writes it, and
        // just once.
        ASSERT_EQ(refused.size(), c.rc == kPathRefused ? 1u : 0u);
        if (!refused.empty()) {
            EXPECT_EQ(refused[0].level, 3);
            EXPECT_NE(refused[0].inserts[0].find("C:\\w\\drop\\"), std::string::npos);
        }
    }
}

TEST(ListAttribute, RowsAndColumnsBecomeOneText) {
    struct CASE {
        const char* element;
        const LIST_ATTRIBUTE* list;
        const char* expected;
    } cases[] = {
        {"<A><DIRECTORIES><DIR Source=\"s1\" Dest=\"d1\"/><DIR Source=\"s2\" Dest=\"d2\"/></DIRECTORIES></A>",
         &kPairs, "s1\td1\ns2\td2"},
        // A missing column is empty; children of another name are no rows.
        {"<A><DIRECTORIES><DIR Dest=\"d\"/><X Source=\"no\"/><DIR Source=\"s\"/></DIRECTORIES></A>", &kPairs,
         "\td\ns\t"},
        {"<A><INCLUDES><FILE Name=\"*.txt\"/><FILE Name=\"a?\"/></INCLUDES></A>", &kNames, "*.txt\na?"},
        {"<A><INCLUDES/></A>", &kNames, ""},
        // Only the first list element of the name counts.
        {"<A><INCLUDES><FILE Name=\"1\"/></INCLUDES><INCLUDES><FILE Name=\"2\"/></INCLUDES></A>", &kNames, "1"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.element);
        LOADED loaded;
        ASSERT_TRUE(Parse(&loaded, c.element));
        // A heap text, because LoadListAttribute replaces it and the test releases the result.
        // Starting from "old" shows that an empty list really gives "" and does not leave the
        // former text.
        char* text = DuplicateString("old");
        ASSERT_EQ(LoadListAttribute(loaded.root, *c.list, &text), 0);
        EXPECT_EQ(Text(text), c.expected);
        ReleaseString(text);
    }
}

TEST(ListAttribute, AbsentListKeepsTheTextAndSavingRoundTrips) {
    LOADED loaded;
    ASSERT_TRUE(Parse(&loaded, "<A><OTHER/></A>"));
    char* text = nullptr;
    // Null stays null: an absent list is told apart from an empty one, which would give "".
    ASSERT_EQ(LoadListAttribute(loaded.root, kPairs, &text), 0);
    EXPECT_EQ(text, nullptr);

    // An absent text still writes the list element, without rows.
    XML_DOCUMENT saved;
    LOADED empty;
    ASSERT_TRUE(Parse(&empty, "<A/>"));
    ASSERT_EQ(SaveListAttribute(empty.root, kPairs, nullptr), 0);
    XML_ELEMENT* list = empty.root->FindChild("DIRECTORIES");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChildCount(), 0);

    // The second row lacks its first column and the third its last, so the round trip fails if a
    // tab at either end of a row is dropped.
    const char* rows = "s1\td1\n\td2\ns3\t";
    LOADED target;
    ASSERT_TRUE(Parse(&target, "<A/>"));
    ASSERT_EQ(SaveListAttribute(target.root, kPairs, rows), 0);
    char* back = nullptr;
    ASSERT_EQ(LoadListAttribute(target.root, kPairs, &back), 0);
    EXPECT_EQ(Text(back), rows);
    ReleaseString(back);
}

TEST(PasswordAttribute, FileHoldsTheScrambledFormAndLoadingGivesThePlainOne) {
    const char* plain = "s3cret pass";
    char saved[100];
    // The names follow the attribute, not the direction: Get scrambles the plain text for the
    // file, Set turns it back for the field. The length stays the same, 11 characters here.
    GetPasswordAttribute(plain, saved, sizeof saved);
    EXPECT_EQ(strlen(saved), strlen(plain));
    EXPECT_NE(std::string(saved), plain);
    char field[50];
    SetPasswordAttribute(saved, field, sizeof field);
    EXPECT_STREQ(field, plain);
}
