/*
 * Runs the popup action against a fake message box function, so that no test waits for a person.
 * The fixture loads the action from XML, starts it and waits for its worker to end. The tests then
 * compare what the fake was handed with the variables, result code and reports the run left. The
 * last test needs no box: it saves the attributes to an element and loads them into a second
 * action.
 */
#include "actions/popup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/catalogue.h"
#include "foundation/popup.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"

using actiontest::REPORT_LOG;

namespace {

// The box that would have been shown, and the answer the test gives.
struct SHOWN {
    UINT type = 0;
    std::string caption;
    std::string text;
    int answer = IDOK;
};
// The fake is a plain function pointer with no argument to carry test data, so both directions go
// through this global. The worker writes it, and the tests read it only after Show has waited for
// the end.
SHOWN g_shown;

// The texts are copied because RunWorker keeps them in local arrays that are gone when it returns.
// An answer of 0 plays the box that could not be shown.
int WINAPI FakeBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    g_shown.type = type;
    g_shown.caption = caption;
    g_shown.text = text;
    return g_shown.answer;
}

// The destructor also runs when an ASSERT leaves a test early, so the fake does not stay set for
// later tests.
struct BOX_GUARD {
    BOX_GUARD() { SetMessageBoxFunction(&FakeBox); }
    ~BOX_GUARD() { SetMessageBoxFunction(nullptr); }
};

// A missing variable reads as "(none)", which keeps it apart from one that exists and is empty.
std::string OutputText(RUN_CONTEXT& context, const char* name) {
    std::vector<char> text(10000);
    return context.GetVariableText(name, text.data(), static_cast<int>(text.size())) < 0 ? "(none)" : text.data();
}

class Popup : public ::testing::Test {
protected:
    int Show(const std::string& children, int answer, RUN_CONTEXT* context) {
        // The answer must be in place before Execute, since the worker may call the fake at once.
        g_shown = SHOWN();
        g_shown.answer = answer;
        log.Clear();
        action.reset(new ACTION_POPUP(&log));
        if (!actiontest::LoadObject(action.get(), "<POPUP Name=\"P\">" + children + "</POPUP>")) return -1;
        action->Execute(context);
        return actiontest::WaitForEnd(action.get());
    }

    // Members go in reverse order: the action is destroyed before the log it reports to and before
    // the fake is taken out.
    BOX_GUARD box;
    REPORT_LOG log;
    std::unique_ptr<ACTION_POPUP> action;
};

}  // namespace

TEST_F(Popup, ButtonsIconsAndTheNameOfThePressedButton) {
    // The low four bits of a message box type choose the buttons and the next four the icon, so
    // other flags do not disturb the comparison.
    const UINT kButtons = 0x0F, kIcons = 0xF0;
    struct CASE {
        std::string buttons;
        std::string icon;
        int answer;
        UINT type;
        UINT iconType;
        // The name follows the answer, not the buttons asked for: IDABORT reads CANCEL, and
        // IDIGNORE reads IGNORE even from a box with OK alone.
        const char* name;
    } cases[] = {
        {"yes,no", "quest", IDNO, MB_YESNO, MB_ICONQUESTION, "NO"},
        {"ok,retry", "info", IDOK, MB_OK, MB_ICONINFORMATION, "OK"},  // no rule holds: OK alone
        {"cancel,retry", "warning", IDOK, MB_OK, MB_ICONEXCLAMATION, "OK"},
        {"cancel,ignore,retry", "error", IDABORT, MB_ABORTRETRYIGNORE, MB_ICONSTOP, "CANCEL"},
        {"cancel,ignore,retry", "error", IDRETRY, MB_ABORTRETRYIGNORE, MB_ICONSTOP, "RETRY"},
        {"yes,no,cancel", "error", IDYES, MB_YESNOCANCEL, MB_ICONSTOP, "YES"},
        {"ok,cancel", "error", IDCANCEL, MB_OKCANCEL, MB_ICONSTOP, "CANCEL"},
        {"", "no-such-icon", IDOK, MB_OK, 0, "OK"},
        {"maybe", "", IDIGNORE, MB_OK, 0, "IGNORE"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.buttons + " " + std::to_string(c.answer));
        RUN_CONTEXT context;
        ASSERT_EQ(Show("<Buttons>" + c.buttons + "</Buttons><IconType>" + c.icon + "</IconType>", c.answer, &context),
                  PollEnd);
        EXPECT_EQ(g_shown.type & kButtons, c.type);
        EXPECT_EQ(g_shown.type & kIcons, c.iconType);
        EXPECT_EQ(OutputText(context, "Button"), c.name);
        EXPECT_EQ(context.ResultCode(), ResultOk);
        EXPECT_TRUE(log.Has("ThreadBegin"));
        EXPECT_TRUE(log.Has("ThreadEnd"));
    }
}

TEST_F(Popup, TextAndTitleAreExpandedAndABlankTitleTakesTheCatalogueCaption) {
    char fallback[100];
    GetCatalogMessage(fallback, sizeof fallback, "RUNINFO", "PopupTitle", nullptr, nullptr, nullptr, nullptr);
    RUN_CONTEXT context;
    context.SetTextVariable("Who", "world");
    context.SetTextVariable("Blank", "  ");
    context.SetTextVariable("Long", std::string(6000, 'L').c_str());
    ASSERT_EQ(Show("<Text>Hello {Who}</Text><Title>To {Who}</Title>", IDOK, &context), PollEnd);
    EXPECT_EQ(g_shown.text, "Hello world");
    EXPECT_EQ(g_shown.caption, "To world");
    ASSERT_EQ(Show("<Title>{Blank}</Title>", IDOK, &context), PollEnd);
    EXPECT_EQ(g_shown.text, "");
    EXPECT_EQ(g_shown.caption, fallback);
    // A message is shown cut, not left out, when it is too long.
    ASSERT_EQ(Show("<Text>{Long}</Text>", IDOK, &context), PollEnd);
    // The text buffer has 5000 bytes: of the 6000 letters 4999 fit beside the terminating zero.
    EXPECT_EQ(g_shown.text, std::string(4999, 'L'));
}

// Nobody pressed OK on a box that was never shown.
TEST_F(Popup, ABoxThatCannotBeShownGivesError) {
    RUN_CONTEXT context;
    ASSERT_EQ(Show("<Qualifier>P</Qualifier><Text>t</Text>", 0, &context), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultError);
    // The variable exists and is empty, so a reader does not find the button of an earlier run.
    EXPECT_EQ(OutputText(context, "P.Button"), "");
    auto failed = log.WithKey("PopupShowFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 3);
}

TEST(PopupElement, SavesItsRowsAndLoadsThemBack) {
    REPORT_LOG log;
    ACTION_POPUP original(&log);
    ASSERT_TRUE(actiontest::LoadObject(&original, "<POPUP Name=\"P\"><Buttons>no,yes</Buttons>"
                                                  "<IconType>WARNING</IconType><Text>t</Text></POPUP>"));
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(original.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "POPUP");
    std::vector<std::string> children;
    for (XML_ELEMENT* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) children.push_back(c->ElementName());
    // Title is saved although it was never set.
    EXPECT_EQ(children, (std::vector<std::string>{"PLUGS", "Buttons", "IconType", "Text", "Title"}));
    ACTION_POPUP copy(&log);
    ASSERT_EQ(copy.LoadFromElement(root), 0);
    char text[100];
    copy.GetAttributeText(PopupAttrButtons, text, sizeof text);
    EXPECT_STREQ(text, "no,yes");  // in the order of the flag table
    copy.GetAttributeText(PopupAttrIconType, text, sizeof text);
    EXPECT_STREQ(text, "warning");
}
