// CONDITION's verdicts and file form, STOP's end of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/flowctl_condition.h"
#include "engine/flowctl_stop.h"
#include "engine/object_test_support.h"
#include "engine/plug.h"
#include "engine/pool_test_support.h"
#include "engine/run_context.h"
#include "tests/support/test_support.h"

using objecttest::Attribute;
using objecttest::Parse;
using objecttest::RECORDING_POOL;
using testsupport::TempDir;

namespace {

// A condition loaded from its element with a plug Id 1 for true and Id 2
// for false.
struct LOADED_CONDITION {
    // Declared before the condition, which is built with its address, and therefore destroyed
    // after it.
    RECORDING_POOL pool;
    FLOWCTL_CONDITION condition{&pool};
    explicit LOADED_CONDITION(const std::string& inner, const std::string& attributes = "") {
        // The document is gone when the constructor returns, so the tests see what the condition
        // itself kept from the load.
        XML_DOCUMENT document;
        // The inner text goes in front of the plugs, and the attributes follow Name, so a case can
        // add either without repeating the element.
        XML_ELEMENT* element =
            Parse(&document, "<CONDITION Name=\"C\" " + attributes + ">" + inner +
                                 "<PLUGS><PLUG Id=\"1\" Val=\"1\"/><PLUG Id=\"2\" Val=\"0\"/>"
                                 "</PLUGS></CONDITION>");
        EXPECT_NE(element, nullptr);
        EXPECT_EQ(condition.LoadFromElement(element), 0);
    }
};

}  // namespace

// Runs each mode through loading and LinkPlugFilter together, so a wrong mode name, verdict or
// plug lookup shows up as the wrong plug id.
TEST(Condition, VerdictSelectsThePlugOfItsValue) {
    TempDir dir;
    const std::string file = dir.join("present.txt");
    ASSERT_TRUE(testsupport::WriteFile(file, "x"));
    const std::string missing = dir.join("absent");
    // The row asks for Count greater than 2 as a number: 3 holds and gives plug 1, while 2 is the
    // boundary that fails and gives plug 2.
    const std::string rows =
        "<VAR-COMPARE><ITEM Var=\"Count\" Op=\"GT\" Value=\"2\" Type=\"long\"/></VAR-COMPARE>";
    struct CASE {
        const char* label;
        std::string attributes;
        std::string inner;
        int32_t result;
        // Zero or more creates the variable Count with that number.
        int32_t countVariable;  // -1: no variable
        int32_t expectedPlug;
    };
    // The cases that do not depend on a result code start from ResultNone, so a verdict of true
    // cannot come from the code. The capitals case shows that mode names match without regard to
    // case, and the unknown mode "done" must end at the false plug although the result is Ok.
    const CASE cases[] = {
        {"success on Ok", "Mode=\"success\"", "", ResultOk, -1, 1},
        {"success in capitals", "Mode=\"SUCCESS\"", "", ResultOk, -1, 1},
        {"success on Timeout", "Mode=\"success\"", "", ResultTimeout, -1, 2},
        {"error", "Mode=\"error\"", "", ResultError, -1, 1},
        {"timeout", "Mode=\"timeout\"", "", ResultTimeout, -1, 1},
        {"outofdata", "Mode=\"outofdata\"", "", ResultOutOfData, -1, 1},
        {"outofdata on Ok", "Mode=\"outofdata\"", "", ResultOk, -1, 2},
        {"no such mode", "Mode=\"done\"", "", ResultOk, -1, 2},
        {"default mode", "", "", ResultOk, -1, 1},
        {"varcompare holds", "Mode=\"varcompare\"", rows, ResultNone, 3, 1},
        {"varcompare fails", "Mode=\"varcompare\"", rows, ResultNone, 2, 2},
        {"varcompare without rows", "Mode=\"varcompare\"", "", ResultNone, 3, 2},
        {"fileexist on a file", "Mode=\"fileexist\"", "<ExistFile>" + file + "</ExistFile>",
         ResultNone, -1, 1},
        {"fileexist on a directory", "Mode=\"fileexist\"",
         "<ExistFile>" + dir.path() + "</ExistFile>", ResultNone, -1, 1},
        {"fileexist on nothing", "Mode=\"fileexist\"", "<ExistFile>" + missing + "</ExistFile>",
         ResultNone, -1, 2},
        {"fileexist blank", "Mode=\"fileexist\"", "<ExistFile> </ExistFile>", ResultNone, -1, 2},
        {"direxist on a directory", "Mode=\"direxist\"", "<ExistDir>" + dir.path() + "</ExistDir>",
         ResultNone, -1, 1},
        {"direxist on nothing", "Mode=\"direxist\"", "<ExistDir>" + missing + "</ExistDir>",
         ResultNone, -1, 2},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        // A new condition, pool and context for each case keep reports and variables from carrying
        // over; the count of one report below depends on it.
        LOADED_CONDITION loaded(c.inner, c.attributes);
        RUN_CONTEXT context;
        context.SetResultCode(c.result);
        if (c.countVariable >= 0) context.SetLongVariable("Count", c.countVariable);
        EXPECT_EQ(loaded.condition.LinkPlugFilter(&context), c.expectedPlug);
        ASSERT_EQ(loaded.pool.reports.size(), 1u);
        EXPECT_EQ(loaded.pool.reports[0].level, 4);
        EXPECT_EQ(loaded.pool.reports[0].key, c.expectedPlug == 1 ? "CondTrue" : "CondFalse");
        // Asking for the plug must leave the run's result code as it was.
        EXPECT_EQ(context.ResultCode(), c.result);
    }
}

// Neither plug stands for 1 or 0, so the lookup finds nothing although the verdict is true, and
// the filter returns 0.
TEST(Condition, WithoutAMatchingPlugEveryLinkIsFollowed) {
    RECORDING_POOL pool;
    FLOWCTL_CONDITION condition(&pool);
    condition.AddPlug(new OBJECT_PLUG(PlugOut, 0, 0, 1, -1));
    condition.AddPlug(new OBJECT_PLUG(PlugOut, 0, 0, 2, -1));
    RUN_CONTEXT context;
    context.SetResultCode(ResultOk);
    EXPECT_EQ(condition.LinkPlugFilter(&context), 0);
}

TEST(Condition, FileFormOfTheFlagsModeAndRows) {
    // The element asks for both flags to be 1. ClearVars still reads 0 because loading resets it
    // at the end, while CreateVars keeps the 1 from the element.
    LOADED_CONDITION loaded("<PromptTrue>go</PromptTrue>",
                            "Mode=\"Timeout\" ClearVars=\"1\" CreateVars=\"1\"");
    EXPECT_EQ(Attribute(&loaded.condition, ObjAttrClearVars), "0");
    EXPECT_EQ(Attribute(&loaded.condition, ObjAttrCreateVars), "1");
    // Written as "Timeout" but read back in the table's spelling, since the mode is kept as a
    // number and not as text.
    EXPECT_EQ(Attribute(&loaded.condition, CondAttrMode), "timeout");
    EXPECT_EQ(Attribute(&loaded.condition, CondAttrPromptTrue), "go");

    FLOWCTL_CONDITION fresh(nullptr);
    // Without a load the constructor's 0 is still in place.
    EXPECT_EQ(Attribute(&fresh, ObjAttrCreateVars), "0");
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(fresh.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "CONDITION");
    XML_ELEMENT* list = root->FindChild("VAR-COMPARE");
    // The list child exists although no rows were ever set, and it has no items.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChildCount(), 0);
}

TEST(Stop, EmptiesTheRunAndEndsIt) {
    RECORDING_POOL pool;
    FLOWCTL_STOP stop(&pool);
    RUN_CONTEXT context;
    // A result other than ResultNone and one variable are put in first, so that the checks after
    // Execute can tell that both were cleared.
    context.SetResultCode(ResultError);
    context.SetTextVariable("Left", "over");
    // Polled before and after Execute, because the answer must not depend on whether the stop has
    // run.
    EXPECT_EQ(stop.Poll(), PollStop);
    stop.Execute(&context);
    EXPECT_EQ(context.First(), nullptr);
    EXPECT_EQ(context.ResultCode(), ResultNone);
    EXPECT_EQ(stop.Poll(), PollStop);
    EXPECT_EQ(stop.ReportFlags(), 0);
}
