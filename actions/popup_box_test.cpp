#include "actions/popup_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exactly one of the worker and Kill has the last word on a run. Steps: E
// the worker enters (may show its box), A its answer counts, T Kill takes
// the run with the box up (and need not wait for the worker).
TEST(PopupBox, EitherTheAnswerOrKillCounts) {
    struct CASE {
        const char* steps;
        const char* answers;  // '1' where the step answers true
    };
    const CASE cases[] = {
        {"TE", "00"},    // Kill before the box: no box is shown
        {"ETA", "110"},  // Kill while the box is up: the answer is lost
        {"EAT", "110"},  // answered first: Kill waits for the worker as usual
        {"ETT", "110"},  // a second Kill finds nothing to take
    };
    for (const CASE& c : cases) {
        POPUP_BOX* box = POPUP_BOX::Create();
        ASSERT_NE(box, nullptr);
        std::string answers;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            bool answer = false;
            if (*step == 'E') answer = box->Enter(7);
            if (*step == 'A') answer = box->Answer();
            if (*step == 'T') answer = box->Take();
            answers += answer ? '1' : '0';
        }
        EXPECT_EQ(answers, c.answers) << c.steps;
        EXPECT_EQ(box->Thread(), 7u) << c.steps;
        box->Release();
    }
}

}  // namespace
