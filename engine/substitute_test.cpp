/*
 * Tests the expansion of references by RUN_CONTEXT and the scan beneath it: single and repeated
 * passes, raw bytes, results too large for their buffer, endless self-reference, and the marks
 * that outside values leave in a result. Most tests put variables into the fixture's context,
 * expand a text and compare the outcome with a literal, often row by row from a local table.
 * Expansions that answer a heap string go through Take, which also makes a failure visible as
 * text. Process-wide variables are not part of the context; tests that need them add them through
 * ProcessWideListsScope.
 */
#include "engine/substitute.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/object.h"
#include "engine/run_context.h"
#include "engine/substituted_text.h"
#include "engine/variable_fixture.h"
#include "foundation/strings.h"

using variablefixture::FixedClockScope;
using variablefixture::ProcessWideListsScope;
using variablefixture::ReportRecorder;

namespace {

std::string Take(char* text) {
    if (text == nullptr) return "<none>";
    std::string s(text);
    ReleaseString(text);
    return s;
}

// GoogleTest builds a new fixture for each test, so a variable set in one test's context does not
// reach the next test.
class Substitution : public ::testing::Test {
protected:
    Substitution() {
        context.SetTextVariable("name", "World");
        context.SetTextVariable("x", "1");
    }
    // Declared before the context, so it is constructed first and destroyed last: the scope is in
    // force for the context's whole life.
    ProcessWideListsScope lists;
    RUN_CONTEXT context;
};

// The length of once is also the expected ExpandedLength, so a row cannot describe a result with
// an embedded zero byte.
struct SCAN_CASE {
    const char* text;
    const char* once;
};

TEST_F(Substitution, OnePassFollowsTheFirstBraceRule) {
    // In "{a b} {x}" the first brace fails on the space, which ends the scan, so {x} stays literal
    // although x exists. In "{x}{a b}" the first reference is replaced before the scan meets the
    // failing brace. "{NAME}" finds name, so the lookup ignores case, and an unknown name expands
    // to nothing.
    const SCAN_CASE cases[] = {
        {"Hello {name}!", "Hello World!"},
        {"{NAME}", "World"},
        {"{missing}", ""},
        {"{a b} {x}", "{a b} {x}"},
        {"{x}{a b}", "1{a b}"},
        {"}{x}", "}1"},
        {"{}", "{}"},
        {"{x", "{x"},
        {"{{x}}", "{{x}}"},
        {"{x}{x}-{x}", "11-1"},
        {"{x}{", "1{"},
        {"", ""},
    };
    for (const SCAN_CASE& c : cases) {
        EXPECT_EQ(Take(context.ExpandOnce(c.text)), c.once) << c.text;
        // The length leaves out the terminator and must agree with what ExpandOnce writes:
        // "{x}{x}-{x}" gives "11-1", so 4.
        EXPECT_EQ(context.ExpandedLength(c.text), static_cast<int32_t>(strlen(c.once))) << c.text;
    }
    EXPECT_EQ(Take(context.ExpandOnce(nullptr)), "");
    EXPECT_EQ(context.ExpandedLength(nullptr), 0);
}

TEST_F(Substitution, ANameOf199CharactersIsAReferenceAndOneOf200IsNot) {
    const std::string name199(199, 'n');
    const std::string name200(200, 'n');
    context.SetTextVariable(name199.c_str(), "long");
    context.SetTextVariable(name200.c_str(), "longer");
    REFERENCE ref;
    const std::string text199 = "<{" + name199 + "}>";
    ASSERT_TRUE(FindReference(text199.c_str(), &ref));
    // "<" is at offset 0 and "{" at 1, the 199 name characters fill 2 to 200, and "}" is at 201,
    // so the end just past it is 202.
    EXPECT_EQ(ref.start, 1);
    EXPECT_EQ(ref.end, 202);
    EXPECT_EQ(ref.name, name199);
    EXPECT_EQ(Take(context.ExpandOnce(text199.c_str())), "<long>");

    const std::string text200 = "{" + name200 + "}";
    EXPECT_FALSE(FindReference(text200.c_str(), &ref));
    EXPECT_EQ(Take(context.ExpandOnce(text200.c_str())), text200);
}

TEST(VariableName, AcceptsLettersDigitsUnderscoreAndDot) {
    EXPECT_TRUE(IsVariableName("Sys.Date_1"));
    EXPECT_FALSE(IsVariableName(""));
    EXPECT_FALSE(IsVariableName("  "));
    EXPECT_FALSE(IsVariableName(nullptr));
    EXPECT_FALSE(IsVariableName("a b"));
    EXPECT_FALSE(IsVariableName("a-b"));
    // A single byte above the ASCII range is refused, although Latin-1 has a letter there.
    EXPECT_FALSE(IsVariableName("\xE4"));
}

TEST_F(Substitution, RepeatedPassesExpandValuesThatHoldReferences) {
    context.SetTextVariable("x", "{y}");
    context.SetTextVariable("y", "1");
    // One pass inserts the value of x and stops at "{y}"; only the repeated form goes on to
    // resolve y.
    EXPECT_EQ(Take(context.ExpandOnce("{x}")), "{y}");
    EXPECT_EQ(Take(context.ExpandVariables("{x}")), "1");
    EXPECT_EQ(Take(context.ExpandVariables("no references")), "no references");
}

TEST_F(Substitution, ProcessWideAndClockVariablesAreReached) {
    FixedClockScope clock(2024, 3, 5, 9, 7, 2);
    ProcessWideListsScope::AddClock("Sys.Date.Year", VarLong, 3, 4);
    ProcessWideListsScope::AddClock("Sys.Date.Day", VarLong, 1, 2);
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Target", "C:\\Out");
    // The day 5 comes out padded as "05", and sys.date.day finds Sys.Date.Day despite its case.
    EXPECT_EQ(Take(context.ExpandVariables("{Par.Target}\\{Sys.Date.Year}-{sys.date.day}")),
              "C:\\Out\\2024-05");
}

TEST(RawSubstitution, KeepsTheBytesOfTheValues) {
    // A long of width 2: the text pass pads it, the raw pass does not.
    RUN_CONTEXT padded;
    VARIABLE* seven = VARIABLE::Create("n", VarLong, 0, 2);
    seven->SetLongValue(7);
    padded.AppendVariable(seven);
    const char bytes[] = {'A', '\0', 'B'};
    padded.SetBlobVariable("b", bytes, 3);

    // The text pass ends the blob at its zero byte, so only "A" of the three bytes arrives.
    EXPECT_EQ(Take(padded.ExpandOnce("[{b}|{n}]")), "[A|07]");
    int32_t count = -1;
    unsigned char* raw = padded.ExpandBinary("[{b}|{n}]", &count);
    ASSERT_NE(raw, nullptr);
    // Both strings are built with an explicit length, since the zero byte would otherwise end them
    // after "[A". The 7 bytes are the two brackets, A, zero, B, the bar and the unpadded 7.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), count), std::string("[A\0B|7]", 7));
    free(raw);

    // Null text gives an empty buffer that is not null and still has to be freed; a count of 0
    // alone marks it as empty.
    raw = padded.ExpandBinary(nullptr, &count);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(count, 0);
    free(raw);
}

struct FIT_CASE {
    int capacity;
    int rc;
    const char* buffer;
};

// A result cut to the buffer could name another file than the one meant.
TEST_F(Substitution, AResultThatDoesNotFitFailsAndLeavesTheBufferAlone) {
    context.SetTextVariable("Dir", "C:\\Data\\Long");  // 12 characters
    // The capacity includes the terminator, so 19 is the smallest that holds the result. 12 is
    // just enough for the unexpanded text, 11 characters and its terminator.
    const FIT_CASE cases[] = {
        {20, 0, "C:\\Data\\Long\\*.tmp"},  // 18 characters and the terminator
        {19, 0, "C:\\Data\\Long\\*.tmp"},
        {18, -3, "{Dir}\\*.tmp"},
        {12, -3, "{Dir}\\*.tmp"},
    };
    for (const FIT_CASE& c : cases) {
        // The array is larger than any capacity in the table, so the limit under test is the one
        // passed in, not the size of the array.
        char buffer[32] = "{Dir}\\*.tmp";
        EXPECT_EQ(context.ExpandVariablesInPlace(buffer, c.capacity), c.rc) << c.capacity;
        EXPECT_STREQ(buffer, c.buffer) << c.capacity;

        char into[32] = "untouched";
        EXPECT_EQ(context.ExpandVariablesInto("{Dir}\\*.tmp", into, c.capacity), c.rc);
        EXPECT_STREQ(into, c.rc == 0 ? c.buffer : "untouched") << c.capacity;
    }
}

TEST_F(Substitution, OutputTextExpandedStoresOnlyAWholeResult) {
    EXPECT_EQ(context.SetOutputTextExpanded("Q", "Source", "dsn={name}"), 0);
    char text[50];
    context.GetVariableText("Q.Source", text, sizeof text);
    EXPECT_STREQ(text, "dsn=World");

    // Each value is 6000 characters, so the result would be 12000. It is refused with the code of
    // a buffer that is too small, and no variable is left holding a cut part.
    const std::string big(6000, 'z');
    context.SetTextVariable("big", big.c_str());
    EXPECT_EQ(context.SetOutputTextExpanded("", "Twice", "{big}{big}"), -3);
    EXPECT_EQ(context.FindVariable("Twice"), nullptr);
}

struct BOUND_CASE {
    const char* value;
    const char* result;  // null: the expansion fails
};

TEST_F(Substitution, SelfReferencesStopAtTheBoundWithALevel3Report) {
    // With "a{self}" the text runs "<a{self}>", "<aa{self}>" and so on until the 32 passes are
    // used up. With "{self}{self}" the number of references doubles, and the 18th pass reaches
    // 262144 of them at 6 characters each, past the limit of 1000000 long before the passes run
    // out.
    const BOUND_CASE cases[] = {
        {"{self}", "{self}"},  // unchanged by a pass: answered as it stands
        {"a{self}", nullptr},  // grows by one at every pass
        {"{self}{self}", nullptr},  // doubles at every pass: the length bound
    };
    for (const BOUND_CASE& c : cases) {
        // A new recorder for each row keeps the reports of one row out of the counts of the next.
        ReportRecorder recorder;
        context.SetTextVariable("self", c.value);
        char* result = context.ExpandVariables("<{self}>");
        if (c.result == nullptr) {
            EXPECT_EQ(result, nullptr) << c.value;
            EXPECT_EQ(recorder.Count("VariableExpansionBound"), 1) << c.value;
            ASSERT_FALSE(recorder.reports().empty());
            EXPECT_EQ(recorder.reports()[0].section, "RUNINFO");
            EXPECT_EQ(recorder.reports()[0].insert1, "<{self}>");
        } else {
            EXPECT_EQ(Take(result), std::string("<") + c.result + ">") << c.value;
            EXPECT_EQ(recorder.Count("VariableExpansionBound"), 0) << c.value;
        }
    }
    char buffer[64] = "{self}";
    context.SetTextVariable("self", "a{self}");
    // Reaching the bound answers -1, distinct from the -3 of a result that does not fit, and the
    // buffer keeps its text here too.
    EXPECT_EQ(context.ExpandVariablesInPlace(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "{self}");
}

// With the recorder at level 2 the level-3 report does not arrive, yet the caller must still get
// null: the failure does not depend on the report.
TEST_F(Substitution, ABoundAboveInfoLevelStillFailsWithoutAReport) {
    ReportRecorder recorder(2);
    context.SetTextVariable("self", "a{self}");
    EXPECT_EQ(context.ExpandVariables("{self}"), nullptr);
    EXPECT_TRUE(recorder.reports().empty());
}

// A mail subject or an HTTP body holding "{Par.Secret}" must not pull the
// secret into a URL, a mail or a path.
TEST_F(Substitution, AnOutsideValueIsInsertedLiterallyWhereATaskPoolValueExpands) {
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Secret", "hunter2");
    context.SetTextVariable("Pool.Subject", "{Par.Secret}");
    context.SetOutputText("Mail", "Subject", "{Par.Secret}", OriginOutside);
    const char body[] = "x{Par.Secret}";
    // 13 is the "x" and the 12 characters of "{Par.Secret}", without the literal's terminator.
    context.SetOutputBlob("Http", "Body", body, 13, OriginOutside);

    EXPECT_EQ(Take(context.ExpandVariables("s={Pool.Subject}")), "s=hunter2");
    EXPECT_EQ(Take(context.ExpandVariables("s={Mail.Subject}")), "s={Par.Secret}");
    EXPECT_EQ(Take(context.ExpandVariables("b={Http.Body}")), "b=x{Par.Secret}");

    char buffer[100] = "q={Mail.Subject}&p={Pool.Subject}";
    EXPECT_EQ(context.ExpandVariablesInPlace(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "q={Par.Secret}&p=hunter2");

    // The mark travels with the value: into a copied variable and a copied
    // context, and an inside value set over it takes it away.
    context.CopyVariableByName("Copy", "Mail.Subject");
    RUN_CONTEXT next;
    ASSERT_EQ(next.CopyRunContext(context), 0);
    EXPECT_EQ(Take(next.ExpandVariables("{Copy}|{Mail.Subject}")), "{Par.Secret}|{Par.Secret}");
    next.SetTextVariable("Mail.Subject", "{Par.Secret}");
    EXPECT_EQ(Take(next.ExpandVariables("{Mail.Subject}")), "hunter2");
}

struct OUTSIDE_EDGE_CASE {
    const char* outside;
    const char* inside;
    const char* text;
    const char* result;
};

// Outside bytes never take part in a reference, not even as its brace.
TEST_F(Substitution, OutsideBracesNeitherOpenNorCloseAReference) {
    context.SetTextVariable("y", "Y");
    // In the first row the result reads "{y}", but its brace came from outside, so it stays. In
    // the third the text becomes "{y}{y}": the outside half is passed over and does not end the
    // scan as a literal failing brace would, so the inside half still becomes "Y".
    const OUTSIDE_EDGE_CASE cases[] = {
        {"{", "", "{o}y}", "{y}"},
        {"}", "{y", "{i}{o}", "{y}"},
        {"{y}", "{y}", "{o}{i}", "{y}Y"},
        {"a", "{y}", "{o}{i}", "aY"},
    };
    for (const OUTSIDE_EDGE_CASE& c : cases) {
        context.SetTextVariable("o", c.outside, OriginOutside);
        context.SetTextVariable("i", c.inside);
        EXPECT_EQ(Take(context.ExpandVariables(c.text)), c.result) << c.text;
    }
}

// Where outside text stands in a result: the offsets of its characters,
// through repeated passes and through the process-wide lists.
TEST_F(Substitution, TheResultTellsWhereOutsideTextStands) {
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Work", "C:\\w");
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Filter", "own");
    context.SetTextVariable("Line", "ab", OriginOutside);
    context.SetTextVariable("Pool.Name", "{Line}.txt");
    struct MARK_CASE {
        const char* text;
        const char* result;
        const char* mask;  // "o" for an outside character
    };
    // "{Pool.Name}" first becomes "{Line}.txt", all of it inside text; the next pass puts in "ab",
    // and only those two characters are marked.
    const MARK_CASE cases[] = {
        {"{Par.Work}\\{Line}", "C:\\w\\ab", "     oo"},
        {"{Pool.Name}", "ab.txt", "oo    "},
        {"{Line}-{Line}", "ab-ab", "oo oo"},
        {"{Par.Work}", "C:\\w", ""},
        {"{Par.Filter}", "own", ""},
    };
    for (const MARK_CASE& c : cases) {
        SUBSTITUTED_TEXT expanded;
        ASSERT_EQ(context.ExpandMarked(c.text, &expanded), 0) << c.text;
        EXPECT_STREQ(expanded.Text(), c.result) << c.text;
        std::string mask;
        for (int32_t i = 0; i < expanded.Length(); ++i) mask += expanded.IsOutside(i) ? 'o' : ' ';
        // A result without outside text would give a mask of spaces, while the table writes it as
        // "".
        if (!expanded.HoldsOutside()) mask.clear();
        EXPECT_EQ(mask, c.mask) << c.text;
        const size_t first = std::string(c.mask).find('o');
        EXPECT_EQ(expanded.FirstOutside(), first == std::string::npos ? -1 : static_cast<int32_t>(first));
    }

    // A process-wide variable written with outside text keeps the mark.
    ASSERT_EQ(context.SetTextVariable("Par.Filter", "x'); --", OriginOutside), 0);
    // The target is a process-wide variable, so this shows that a copy into those lists carries
    // the mark of Line as well.
    context.CopyVariableByName("Par.Work", "Line");
    SUBSTITUTED_TEXT expanded;
    ASSERT_EQ(context.ExpandMarked("[{Par.Filter}|{par.work}]", &expanded), 0);
    EXPECT_STREQ(expanded.Text(), "[x'); --|ab]");
    // In the result, offset 1 is the "x" of the filter, 8 is the literal bar between the two
    // values, and 10 is the "b" copied from Line.
    EXPECT_EQ(expanded.FirstOutside(), 1);
    EXPECT_FALSE(expanded.IsOutside(8));
    EXPECT_TRUE(expanded.IsOutside(10));

    SUBSTITUTED_TEXT once;
    // After a single pass "{Line}" is still only a reference, so no outside character has entered
    // the text yet.
    ASSERT_EQ(context.ExpandOnceMarked("{Pool.Name}", &once), 0);
    EXPECT_STREQ(once.Text(), "{Line}.txt");
    EXPECT_FALSE(once.HoldsOutside());
}

// An output built from an expansion carries the mark when outside text
// went into it.
TEST_F(Substitution, ExpandedTextsTellWhetherTheyHoldOutsideText) {
    context.SetTextVariable("Line", "x'); DROP TABLE t; --", OriginOutside);
    context.SetTextVariable("Empty", "", OriginOutside);
    // An outside value without characters leaves nothing to mark, so "dsn={Empty}" counts as task
    // pool text: the characters decide, not the variables used.
    const struct {
        const char* text;
        VALUE_ORIGIN origin;
    } cases[] = {
        {"dsn={Line}", OriginOutside},
        {"dsn={name}", OriginTaskPool},
        {"dsn={Empty}", OriginTaskPool},
    };
    for (const auto& c : cases) {
        char buffer[100];
        // Starts as the opposite of the expected origin, so the check fails if the call leaves it
        // unwritten.
        VALUE_ORIGIN origin = c.origin == OriginOutside ? OriginTaskPool : OriginOutside;
        ASSERT_EQ(context.ExpandVariablesInto(c.text, buffer, sizeof buffer, &origin), 0);
        EXPECT_EQ(origin, c.origin) << c.text;
        // The rows write the same variable in turn, so the second also shows that the outside mark
        // of the first does not linger.
        ASSERT_EQ(context.SetOutputTextExpanded("Q", "DataSource", c.text), 0);
        EXPECT_EQ(context.FindVariable("Q.DataSource")->Origin(), c.origin) << c.text;
    }
}

}  // namespace

// The bound's report names the object whose run the text belongs to: the
// one that last executed with the context; a copy handed on along a link
// carries no name until its own object executes with it.
TEST_F(Substitution, TheBoundsReportNamesTheObjectOfTheRun) {
    context.SetTextVariable("self", "a{self}");
    OBJECT writer(nullptr);
    writer.SetObjectName("Write 1");
    RUN_CONTEXT copy;
    struct Case {
        RUN_CONTEXT* context;
        const char* object;
    };
    ReportRecorder recorder;
    writer.Execute(&context);
    // The copy has to be made after Execute; taken earlier, its empty object name would prove
    // nothing.
    ASSERT_EQ(copy.CopyRunContext(context), 0);
    for (const Case& c : {Case{&context, "Write 1"}, Case{&copy, ""}}) {
        EXPECT_EQ(c.context->ExpandVariables("{self}"), nullptr);
        ASSERT_FALSE(recorder.reports().empty());
        EXPECT_EQ(recorder.reports().back().key, "VariableExpansionBound");
        EXPECT_EQ(recorder.reports().back().object, c.object);
    }
}
