/*
 * Runs ACTION_ASSIGN against real run contexts and checks the stored type, text, origin and result
 * code. The cases cover the modes, blank targets, the order of expanding and clearing,
 * process-wide targets, the outside mark, and loading, saving and listing. A fresh ASSIGN_FIXTURE
 * per case keeps variables apart, while a second context named later stands for another run where
 * a value must outlive its own.
 */
#include "actions/assign.h"

#include <gtest/gtest.h>

#include <string>

#include "actions/action_test_support.h"
#include "engine/process_wide_lists.h"
#include "engine/run_context.h"
#include "engine/variable_fixture.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"

namespace {

using variablefixture::FixedClockScope;
using variablefixture::ProcessWideListsScope;

// Takes over a heap text such as ExpandVariables returns: copies it, then releases it, so a check
// can use the call directly without leaking.
std::string Take(char* text) {
    std::string s = text != nullptr ? text : "(null)";
    ReleaseString(text);
    return s;
}

// A negative answer means there is no such variable. It becomes "(missing)", which keeps an absent
// variable apart from one that holds an empty text.
std::string TextOf(RUN_CONTEXT& context, const char* name) {
    char buffer[200];
    if (context.GetVariableText(name, buffer, sizeof buffer) < 0) return "(missing)";
    return buffer;
}

// The log is declared before the action because the action is built with its address; members are
// destroyed in reverse order, so the log also outlives it.
struct ASSIGN_FIXTURE {
    actiontest::REPORT_LOG log;
    ACTION_ASSIGN action{&log};
    RUN_CONTEXT context;

    void Set(const char* mode, const char* variable, const char* value) {
        action.SetAttributeByName("Mode", mode);
        action.SetAttributeByName("Variable", variable);
        action.SetAttributeByName("Value", value);
    }
};

}  // namespace

TEST(Assign, EachModeStoresItsKindOfValue) {
    // In the integer rows "  -7 apples" skips the blanks and stops after the 7. In the first
    // variable row "{Src}" expands to "Other", and copying Other brings its long type along with
    // the 42. A missing source, the formula mode and an unknown mode give an empty string
    // variable.
    struct CASE {
        const char* mode;
        const char* value;
        int32_t type;
        const char* text;
    } cases[] = {
        {"integer", "12abc", VarLong, "12"},
        {"integer", "abc", VarLong, "0"},
        {"INTEGER", "  -7 apples", VarLong, "-7"},
        {"string", "{A}-{B}", VarString, "x-y"},
        // One pass: the braces that A brings in stay as they are.
        {"string", "{Ref}-{B}", VarString, "{B}-y"},
        {"string", "", VarString, ""},
        {"variable", "{Src}", VarLong, "42"},
        {"variable", "Missing", VarString, ""},
        {"formula", "{A}", VarString, ""},
        {"no such mode", "{A}", VarString, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.value);
        ASSIGN_FIXTURE f;
        f.context.SetTextVariable("A", "x");
        f.context.SetTextVariable("B", "y");
        f.context.SetTextVariable("Ref", "{B}");
        f.context.SetTextVariable("Src", "Other");
        f.context.SetLongVariable("Other", 42);
        f.Set(c.mode, "Target", c.value);
        f.action.Execute(&f.context);
        // Also holds for a missing source and an unknown mode: neither counts as an error.
        EXPECT_EQ(f.context.ResultCode(), ResultOk);
        EXPECT_EQ(f.context.VariableType("Target"), c.type);
        EXPECT_EQ(TextOf(f.context, "Target"), c.text);
        // The work is done within Execute, so the first poll already reports the end.
        EXPECT_EQ(f.action.Poll(), PollEnd);
    }
}

TEST(Assign, ABlankVariableSetsNothingAndKeepsTheResult) {
    for (const char* variable : {"", "  \t", static_cast<const char*>(nullptr)}) {
        ASSIGN_FIXTURE f;
        f.Set("string", variable, "v");
        // With ClearVars on, a surviving Kept shows that the action returned before the clearing.
        f.action.SetAttributeByName("ClearVars", "1");
        f.context.SetTextVariable("Kept", "k");
        // Preset to an error so that an overwritten result code would be noticed.
        f.context.SetResultCode(ResultError);
        f.action.Execute(&f.context);
        EXPECT_EQ(f.context.ResultCode(), ResultError);
        EXPECT_EQ(TextOf(f.context, "Kept"), "k");
        // Kept is the only variable, so nothing was stored under a blank name either.
        EXPECT_EQ(f.context.First()->next, nullptr);
    }
}

TEST(Assign, TheTargetIsNamedAsWrittenWithoutQualifier) {
    ASSIGN_FIXTURE f;
    f.Set("string", "a b", "{A}");
    // Neither attribute touches the target: Q is not put before the name, and CreateVars "0" does
    // not stop the assignment.
    f.action.SetAttributeByName("Qualifier", "Q");
    f.action.SetAttributeByName("CreateVars", "0");
    f.context.SetTextVariable("A", "x");
    f.action.Execute(&f.context);
    EXPECT_EQ(TextOf(f.context, "a b"), "x");
    EXPECT_EQ(TextOf(f.context, "Q.a b"), "(missing)");
    // No reference can name it, since a blank is no name character.
    EXPECT_EQ(Take(f.context.ExpandVariables("[{a b}]")), "[{a b}]");
}

TEST(Assign, ClearVarsComesAfterTheValueIsExpanded) {
    ASSIGN_FIXTURE f;
    f.action.SetAttributeByName("ClearVars", "1");
    f.context.SetTextVariable("A", "x");
    // A is replaced by "x" before the clearing removes it, so T gets "x!" although A is gone
    // afterwards.
    f.Set("string", "T", "{A}!");
    f.action.Execute(&f.context);
    EXPECT_EQ(TextOf(f.context, "T"), "x!");
    EXPECT_EQ(TextOf(f.context, "A"), "(missing)");

    // The source of a copy is looked up after the clearing: it is gone.
    ASSIGN_FIXTURE g;
    g.action.SetAttributeByName("ClearVars", "1");
    g.context.SetTextVariable("Src", "value");
    // The value is the bare name Src. Expansion leaves it as it is, so nothing of the source is
    // saved from the clearing.
    g.Set("variable", "T", "Src");
    g.action.Execute(&g.context);
    EXPECT_EQ(g.context.VariableType("T"), VarString);
    EXPECT_EQ(TextOf(g.context, "T"), "");
}

TEST(Assign, ProcessWideTargetsAndClockSources) {
    ProcessWideListsScope lists;
    FixedClockScope clock(2024, 3, 5, 9, 7, 2);
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Target", "old");
    ProcessWideListsScope::AddClock("Sys.Date.Day", VarLong, 1, 2);

    ASSIGN_FIXTURE f;
    f.Set("string", "Par.Target", "new");
    f.action.Execute(&f.context);
    EXPECT_EQ(f.context.ResultCode(), ResultOk);
    // This context never ran the action, so it can find "new" only in the process-wide list.
    RUN_CONTEXT later;
    EXPECT_EQ(TextOf(later, "Par.Target"), "new");

    ASSIGN_FIXTURE g;
    // Par.Nothing was not added to the list. The assignment neither creates it there nor falls
    // back to a variable in the context, yet the run ends with ResultOk.
    g.Set("string", "Par.Nothing", "x");
    g.action.Execute(&g.context);
    EXPECT_EQ(g.context.ResultCode(), ResultOk);
    EXPECT_EQ(TextOf(later, "Par.Nothing"), "(missing)");
    EXPECT_EQ(g.context.First(), nullptr);

    // A copy of a clock variable shows the time of each read.
    ASSIGN_FIXTURE h;
    h.Set("variable", "Day", "Sys.Date.Day");
    h.action.Execute(&h.context);
    EXPECT_EQ(TextOf(h.context, "Day"), "05");
    // Only the clock moves and the action does not run again; a copy frozen as text would still
    // read "05".
    clock.Set(2024, 3, 6, 0, 0, 0);
    EXPECT_EQ(TextOf(h.context, "Day"), "06");
}

TEST(Assign, TextAssembledFromOutsideValuesKeepsTheOutsideMark) {
    ASSIGN_FIXTURE f;
    f.context.SetTextVariable("Secret", "s3cret");
    f.context.SetTextVariable("Mail.Subject", "{Secret}", OriginOutside);
    f.context.SetTextVariable("Prefix", "Re: ");
    // Just one of the two parts is from outside, and that is enough to mark the whole text "Re:
    // {Secret}". The expansion is a single pass, so the braces from the subject arrive unexpanded.
    f.Set("string", "Subject", "{Prefix}{Mail.Subject}");
    f.action.Execute(&f.context);
    ASSERT_NE(f.context.FindVariable("Subject"), nullptr);
    EXPECT_EQ(f.context.FindVariable("Subject")->Origin(), OriginOutside);
    // A later use of the assigned value must not pull Secret into a text.
    EXPECT_EQ(Take(f.context.ExpandVariables("[{Subject}]")), "[Re: {Secret}]");

    // A copy takes the mark with the value.
    ASSIGN_FIXTURE g;
    g.context.SetTextVariable("Line", "{Secret}", OriginOutside);
    g.Set("variable", "Copy", "Line");
    g.action.Execute(&g.context);
    EXPECT_EQ(g.context.FindVariable("Copy")->Origin(), OriginOutside);

    // Values of the task pool stay expandable as before.
    ASSIGN_FIXTURE h;
    h.context.SetTextVariable("Inner", "deep");
    h.context.SetTextVariable("Ref", "{Inner}");
    // The single pass stores "{Inner}" in T. Since T counts as the pool's own text, the later
    // expansion of "{T}" goes on to "deep".
    h.Set("string", "T", "{Ref}");
    h.action.Execute(&h.context);
    EXPECT_EQ(h.context.FindVariable("T")->Origin(), OriginTaskPool);
    EXPECT_EQ(Take(h.context.ExpandVariables("{T}")), "deep");

    // A process-wide variable keeps the mark for every later run, until the
    // pool's own text is assigned over it.
    ProcessWideListsScope lists;
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Filter", "own");
    ASSIGN_FIXTURE p;
    p.context.SetTextVariable("LineContent", "x'); DROP TABLE victim; --", OriginOutside);
    p.Set("string", "Par.Filter", "{LineContent}");
    p.action.Execute(&p.context);
    RUN_CONTEXT later;
    EXPECT_EQ(TextOf(later, "Par.Filter"), "x'); DROP TABLE victim; --");
    EXPECT_EQ(later.FindVariable("Par.Filter")->Origin(), OriginOutside);
    // The mark belongs to the latest value, not to the variable. LineContent is still in the
    // context, but this value does not refer to it, so the origin returns to the task pool.
    p.Set("string", "Par.Filter", "{Prefix}own");
    p.action.Execute(&p.context);
    EXPECT_EQ(later.FindVariable("Par.Filter")->Origin(), OriginTaskPool);
}

TEST(Assign, AttributesRoundTripThroughTheElement) {
    actiontest::REPORT_LOG log;
    ACTION_ASSIGN loaded(&log);
    // The mode is written with a capital here and must come back as "variable", the spelling of
    // the mode table, both from the getter and in the saved element.
    ASSERT_TRUE(actiontest::LoadObject(
        &loaded, "<ASSIGN Mode=\"Variable\"><Variable>T</Variable><Value>{A}</Value></ASSIGN>"));
    char text[100];
    EXPECT_EQ(loaded.GetAttributeText(AssignAttrMode, text, sizeof text), 0);
    EXPECT_STREQ(text, "variable");
    loaded.GetAttributeText(AssignAttrVariable, text, sizeof text);
    EXPECT_STREQ(text, "T");
    // An unknown id answers -1 but still empties the buffer, so the "T" of the call before cannot
    // be taken for its answer.
    EXPECT_EQ(loaded.GetAttributeText(9999, text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(loaded.SetAttributeByName("Nonsense", "x"), -1);

    XML_DOCUMENT document;
    // Saving renames the element it is given, so the root of a new document can be passed as it
    // is.
    ASSERT_EQ(loaded.SaveToElement(document.RootElement()), 0);
    XML_ELEMENT* root = document.RootElement();
    EXPECT_STREQ(root->ElementName(), "ASSIGN");
    root->AttributeText("Mode", "", text, sizeof text);
    EXPECT_STREQ(text, "variable");
    root->ChildText("Value", text, sizeof text);
    EXPECT_STREQ(text, "{A}");

    ACTION_ASSIGN unnamed(&log);
    // The unknown name is not refused; it only shows as an empty text when the mode is read.
    unnamed.SetAttributeByName("Mode", "nonsense");
    unnamed.GetAttributeText(AssignAttrMode, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Nothing was ever set: the texts read as empty.
    unnamed.GetAttributeText(AssignAttrValue, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST(Assign, OutputListNamesTheTargetByMode) {
    // An entry is the name, a comma and the type. A blank target gives no entry, whatever the
    // mode.
    struct CASE {
        const char* mode;
        const char* variable;
        const char* list;
    } cases[] = {
        {"integer", "N", "N,long"},
        {"string", "S", "S,string"},
        {"variable", "V", "V,string"},
        {"formula", "F", ""},
        {"string", " ", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSIGN_FIXTURE f;
        f.Set(c.mode, c.variable, "");
        // Left uninitialized, so the rows that expect "" also show that the call itself empties
        // the buffer.
        char list[200];
        f.action.ListOutputVariables(list, sizeof list);
        EXPECT_STREQ(list, c.list);
    }
}
