/*
 * Tests the restart action without restarting the computer, and the creation of action objects
 * from their codes. A seam replaces the two system calls behind the restart with functions that
 * grant the privilege and count the request. The guard that installs the seam must exist before
 * Execute is called.
 */
#include "actions/boot.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "actions/action_factory.h"
#include "engine/object_factory.h"
#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/restart.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"

using actiontest::REPORT_LOG;

namespace {

int g_restarts = 0;

// Sets the last error as well, because AdjustTokenPrivileges can return TRUE without granting
// everything and tells so only through GetLastError.
BOOL WINAPI GrantAll(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
BOOL CountRestart() {
    ++g_restarts;
    return TRUE;
}

// Owns the seam for as long as it is installed. The counter starts at 0 for each guard, and the
// destructor removes the seam before its memory goes away.
struct RESTART_GUARD {
    RESTART_SEAM seam = {&GrantAll, &CountRestart};
    RESTART_GUARD() {
        g_restarts = 0;
        SetRestartSeam(&seam);
    }
    ~RESTART_GUARD() { SetRestartSeam(nullptr); }
};

}  // namespace

TEST(Boot, RestartsOnceAndLeavesTheRunAsItCame) {
    RESTART_GUARD guard;
    REPORT_LOG log;
    ACTION_BOOT boot(&log);
    RUN_CONTEXT context;
    context.SetResultCode(ResultTimeout);
    context.SetTextVariable("Kept", "yes");
    // Shows that this action does not act on the flag: Kept must still be there after the run.
    boot.SetAttributeByName("ClearVars", "1");
    boot.Execute(&context);
    EXPECT_EQ(g_restarts, 1);
    EXPECT_EQ(boot.Poll(), PollEnd);
    auto begins = log.WithKey("ExecBegin");
    ASSERT_EQ(begins.size(), 1u);  // the engine writes the other one
    EXPECT_EQ(begins[0].level, 1);
    EXPECT_EQ(context.ResultCode(), ResultTimeout);
    EXPECT_NE(context.FindVariable("Kept"), nullptr);
}

TEST(ActionFactory, EachCodeMakesItsClass) {
    REPORT_LOG log;
    struct CASE {
        int32_t code;
        const char* keyword;
    } cases[] = {{TypeBoot, "BOOT"},          {TypeRun, "RUN"},
                 {TypeDeleteFiles, "DELETE-FILES"}, {TypeRenameFiles, "RENAME-FILES"},
                 {TypePopup, "POPUP"},        {TypeServiceControl, "SERVICE-CONTROL"}};
    for (const CASE& c : cases) {
        std::unique_ptr<OBJECT> object(CreateActionObject(c.code, &log));
        ASSERT_NE(object, nullptr) << c.keyword;
        XML_DOCUMENT document;
        ASSERT_EQ(object->SaveToElement(document.RootElement()), 0);
        // Saving writes the keyword of the class, so the element name reveals which class the code
        // produced.
        EXPECT_STREQ(document.RootElement()->ElementName(), c.keyword);
        // Only the classes that work across ticks hold later runs back.
        EXPECT_EQ(object->RunsOneAtATime(), c.code != TypeBoot) << c.keyword;
    }
}
