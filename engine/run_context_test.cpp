/*
 * Exercises a run's variable list through its public calls: setting, finding, deleting, copying,
 * dumping and naming. The fixture gives each test its own context beside a scope for the
 * process-wide lists; order is checked through Names and values through TextOf. A replaced nothrow
 * operator new reads a shared countdown, so a test can make a chosen allocation fail. The
 * countdown has to be armed just before the call under test and disarmed right after it, since it
 * counts nothrow allocations from anywhere in the test program.
 */
#include "engine/run_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>

#include "engine/process_wide_lists.h"
#include "engine/variable_fixture.h"

using variablefixture::FixedClockScope;
using variablefixture::ProcessWideListsScope;

// Variable records are allocated with the nothrow form; a countdown makes
// the n-th of them fail, as a full heap would.
namespace {
// -1 means disarmed; a value n lets n nothrow allocations succeed and fails the one after them.
std::atomic<int> g_recordsUntilFailure{-1};
}

// Replaces the global nothrow form for the whole program. It is noexcept, so failure has to come
// back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // fetch_sub answers the old value. Armed with 1, the first call sees 1 and allocates, the
    // second sees 0 and fails, leaving -1, so a single failure disarms the countdown by itself.
    if (g_recordsUntilFailure.load() >= 0 && g_recordsUntilFailure.fetch_sub(1) == 0) {
        return nullptr;
    }
    try {
        // Takes the memory from the throwing form, so the ordinary operator delete matches it.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// The marker keeps a missing variable apart from one that holds the empty string.
std::string TextOf(RUN_CONTEXT& context, const char* name) {
    char buffer[200];
    if (context.GetVariableText(name, buffer, sizeof buffer) != 0) return "<absent>";
    return buffer;
}

// Puts a semicolon after each name, so one string comparison checks order, spelling and number of
// variables; an empty list gives "".
std::string Names(const RUN_CONTEXT& context) {
    std::string names;
    for (VARIABLE* v = context.First(); v != nullptr; v = v->next) {
        names += v->Name() != nullptr ? v->Name() : "";
        names += ";";
    }
    return names;
}

class RunContext : public ::testing::Test {
protected:
    // Declared before the context, so it is destroyed after it.
    ProcessWideListsScope lists;
    RUN_CONTEXT context;
};

TEST_F(RunContext, SettersFindByNameWithoutCaseAndAppendInOrder) {
    EXPECT_EQ(context.SetLongVariable("Count", 1), 0);
    EXPECT_EQ(context.SetTextVariable("COUNT", "two"), 0);
    EXPECT_EQ(context.SetOutputText("  ", "Bare", "b"), 0);
    EXPECT_EQ(context.SetOutputLong("Q", "Size", 3), 0);
    EXPECT_EQ(Names(context), "Count;Bare;Q.Size;");
    // The second setter found Count under another case and replaced its type as well as its value;
    // the name kept its first spelling.
    EXPECT_EQ(context.VariableType("count"), VarString);
    EXPECT_EQ(TextOf(context, "Count"), "two");
    EXPECT_EQ(context.VariableTextLength("Q.Size"), 1);

    // Filled beforehand, so the empty string below proves that the call wrote to the buffer.
    char buffer[8] = "junk";
    EXPECT_EQ(context.GetVariableText("missing", buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(context.GetVariableBytes("missing", buffer, sizeof buffer), 0);
    EXPECT_EQ(context.VariableType("missing"), VarNone);
    EXPECT_EQ(context.VariableTextLength("missing"), 0);

    context.DeleteOutputVariable("", "Bare");
    context.DeleteVariable("nothing");
    EXPECT_EQ(Names(context), "Count;Q.Size;");
}

TEST_F(RunContext, PrefixedNamesReachOnlyTheProcessWideLists) {
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Target", "C:\\Out");
    ProcessWideListsScope::AddText(EnvVariableList(), "Env.PATH", "/bin");
    EXPECT_EQ(TextOf(context, "par.target"), "C:\\Out");
    EXPECT_EQ(TextOf(context, "Env.path"), "/bin");

    EXPECT_EQ(context.SetTextVariable("Par.Missing", "x"), -1);
    EXPECT_EQ(context.FindVariable("Par.Missing"), nullptr);
    EXPECT_EQ(context.First(), nullptr);  // nothing went into the own list

    // The prefix is recognised in the joined name Par.Target, so the value lands in the shared
    // list and another context sees it.
    EXPECT_EQ(context.SetOutputText("Par", "Target", "D:\\In"), 0);
    RUN_CONTEXT other;
    EXPECT_EQ(TextOf(other, "Par.Target"), "D:\\In");

    // A process-wide list searched directly searches only itself.
    EXPECT_EQ(ParVariableList().FindVariable("Env.PATH"), nullptr);
}

TEST_F(RunContext, DeletingFromAProcessWideListKeepsItsEnds) {
    ProcessWideListsScope::AddText(ParVariableList(), "Par.A", "a");
    ProcessWideListsScope::AddText(ParVariableList(), "Par.B", "b");
    ProcessWideListsScope::AddText(ParVariableList(), "Par.C", "c");
    // Removing the head and later the tail covers both end pointers: B becomes first, then first
    // and last at once.
    context.DeleteVariable("Par.A");
    EXPECT_EQ(Names(ParVariableList()), "Par.B;Par.C;");
    EXPECT_EQ(ParVariableList().First()->prev, nullptr);
    context.DeleteVariable("par.c");
    EXPECT_EQ(Names(ParVariableList()), "Par.B;");
    EXPECT_EQ(ParVariableList().Last(), ParVariableList().First());
}

TEST_F(RunContext, CopyByNameTakesTheValueButKeepsTheTargetName) {
    FixedClockScope clock(2024, 3, 5, 9, 7, 2);
    ProcessWideListsScope::AddClock("Sys.Time.Minute", VarLong, 5, 2);
    context.SetTextVariable("X", "keep");
    // Source and target are the same variable here, found under two spellings; its value has to
    // survive being copied onto itself.
    EXPECT_EQ(context.CopyVariableByName("X", "x"), 0);
    EXPECT_EQ(TextOf(context, "X"), "keep");

    EXPECT_EQ(context.CopyVariableByName("Then", "Sys.Time.Minute"), 0);
    // Minute 7 at width 2 reads as "07", so the width came along with the value.
    EXPECT_EQ(TextOf(context, "Then"), "07");
    clock.Set(2024, 3, 5, 9, 8, 0);
    EXPECT_EQ(TextOf(context, "Then"), "08");  // still a clock variable
    EXPECT_STREQ(context.FindVariable("then")->Name(), "Then");

    // A missing source empties the target instead of deleting it or leaving the old text.
    EXPECT_EQ(context.CopyVariableByName("X", "missing"), 0);
    EXPECT_EQ(context.VariableType("X"), VarString);
    EXPECT_EQ(TextOf(context, "X"), "");
    EXPECT_EQ(context.CopyVariableByName("Par.Missing", "X"), -1);
}

TEST_F(RunContext, ContextCopyKeepsOrderResultClocksAndMarks) {
    FixedClockScope clock(2024, 3, 5, 9, 7, 2);
    context.SetResultCode(ResultTimeout);
    context.SetTextVariable("a", "x");
    context.SetTextVariable("mail", "{a}", OriginOutside);
    context.AppendVariable(VARIABLE::Create("Day", VarLong, 1, 2));
    // The zero byte in the middle shows that the count decides the length; as a C string this
    // would end after one byte.
    context.SetBlobVariable("b", "y\0z", 3);

    RUN_CONTEXT copy;
    copy.SetTextVariable("old", "gone");
    ASSERT_EQ(copy.CopyRunContext(context), 0);
    EXPECT_EQ(copy.ResultCode(), ResultTimeout);
    EXPECT_EQ(Names(copy), "a;mail;Day;b;");
    EXPECT_EQ(copy.FindVariable("mail")->Origin(), OriginOutside);
    EXPECT_EQ(copy.FindVariable("Day")->SystemId(), 1);
    // Moving the clock after the copy shows that the copy computes its text at reading time and
    // holds no frozen "05".
    clock.Set(2024, 3, 6, 0, 0, 0);
    EXPECT_EQ(TextOf(copy, "Day"), "06");
    char raw[8];
    EXPECT_EQ(copy.GetVariableBytes("b", raw, sizeof raw), 3);

    copy.ClearVariables();
    EXPECT_EQ(copy.First(), nullptr);
    EXPECT_EQ(copy.ResultCode(), ResultTimeout);
}

// A context copied into again reuses its variables: each copy still ends
// up exactly the source, names in their own spelling, nothing left over.
TEST_F(RunContext, ACopyIntoAUsedContextIsExactlyTheSource) {
    RUN_CONTEXT copy;
    // Differs from the source in case and holds a much longer text, so a reused variable must take
    // over both the spelling and the shorter value.
    copy.SetTextVariable("Q.NAME", std::string(300, 'x').c_str());
    copy.SetLongVariable("Q.id", 5);
    copy.SetTextVariable("extra", "left over");
    copy.SetTextVariable("more", "left over too");
    context.SetTextVariable("Q.name", "Ann", OriginOutside);
    context.SetTextVariable("Q.id", "7");
    context.SetResultCode(ResultOk);
    ASSERT_EQ(copy.CopyRunContext(context), 0);
    EXPECT_EQ(Names(copy), "Q.name;Q.id;");
    // Last has to move back to Q.id once the two surplus variables are gone, or a later append
    // would link to a freed one.
    EXPECT_EQ(copy.Last()->Name(), std::string("Q.id"));
    EXPECT_EQ(TextOf(copy, "Q.name"), "Ann");
    EXPECT_EQ(copy.FindVariable("Q.name")->Origin(), OriginOutside);
    EXPECT_EQ(copy.VariableType("Q.id"), VarString);
    EXPECT_EQ(copy.ResultCode(), ResultOk);

    // Now the source is longer than the target: two variables have counterparts already and two
    // must be added behind them.
    context.SetTextVariable("Q.more", "m");
    context.SetTextVariable("Q.last", "l");
    ASSERT_EQ(copy.CopyRunContext(context), 0);
    EXPECT_EQ(Names(copy), "Q.name;Q.id;Q.more;Q.last;");
    EXPECT_EQ(TextOf(copy, "Q.last"), "l");

    RUN_CONTEXT empty;
    ASSERT_EQ(copy.CopyRunContext(empty), 0);
    EXPECT_EQ(copy.First(), nullptr);
    EXPECT_EQ(copy.Last(), nullptr);
}

// A copy that ran short of memory used to keep the variables copied so far,
// and the run went on: "{Dir}\*.tmp" became "\*.tmp".
TEST_F(RunContext, AContextCopyThatRunsOutOfMemoryFailsWhole) {
    context.SetTextVariable("First", "1");
    context.SetTextVariable("Dir", "C:\\Temp");
    context.SetTextVariable("Last", "3");
    // Each round starts with an empty copy, which needs one record per source variable, so 0, 1
    // and 2 fail the first, second and third of them.
    for (int failAt = 0; failAt < 3; ++failAt) {
        RUN_CONTEXT copy;
        g_recordsUntilFailure = failAt;
        EXPECT_EQ(copy.CopyRunContext(context), -2) << failAt;
        // Matters when the copy ends without reaching the failure: a countdown still armed would
        // hit some later allocation.
        g_recordsUntilFailure = -1;
        EXPECT_EQ(copy.First(), nullptr) << failAt;
        EXPECT_EQ(copy.Last(), nullptr) << failAt;
    }
    // The same source copies completely once memory is back, so the failed attempts did not harm
    // it.
    RUN_CONTEXT copy;
    EXPECT_EQ(copy.CopyRunContext(context), 0);
    EXPECT_EQ(Names(copy), "First;Dir;Last;");

    g_recordsUntilFailure = 0;
    EXPECT_EQ(context.SetTextVariable("New", "x"), -2);
    g_recordsUntilFailure = -1;
    EXPECT_EQ(context.FindVariable("New"), nullptr);
}

TEST_F(RunContext, DumpShowsEachTypeInItsMarks) {
    context.SetTextVariable("a", "x");
    context.SetLongVariable("n", 5);
    context.SetBlobVariable("b", "yz", 2);
    char dump[100];
    context.DumpVariables(dump, sizeof dump);
    EXPECT_STREQ(dump, "a=\"x\", n=5, b=[yz]");

    RUN_CONTEXT longer;
    // A text of 150 characters is shown as its first 100 and three dots inside the quotes.
    longer.SetTextVariable("t", std::string(150, 'v').c_str());
    char text[300];
    longer.DumpVariables(text, sizeof text);
    EXPECT_EQ(std::string(text), "t=\"" + std::string(100, 'v') + "...\"");

    // Eight bytes hold seven characters and the terminator, which is just the first pair with its
    // separator.
    char tight[8];
    context.DumpVariables(tight, sizeof tight);
    EXPECT_STREQ(tight, "a=\"x\", ");
}

TEST_F(RunContext, QualifiedNamesAreCutAt199Characters) {
    char name[kQualifiedNameCapacity];
    RUN_CONTEXT::QualifiedName("Q", "Name", name, sizeof name);
    EXPECT_STREQ(name, "Q.Name");
    RUN_CONTEXT::QualifiedName(" \t", "Name", name, sizeof name);
    EXPECT_STREQ(name, "Name");
    RUN_CONTEXT::QualifiedName(nullptr, "Name", name, sizeof name);
    EXPECT_STREQ(name, "Name");
    // Joined, these make 150 + 1 + 150 = 301 characters; a capacity of 200 leaves room for 199 and
    // the terminator.
    const std::string q(150, 'q');
    const std::string n(150, 'n');
    context.SetOutputText(q.c_str(), n.c_str(), "v");
    EXPECT_EQ(strlen(context.First()->Name()), 199u);
}

}  // namespace
