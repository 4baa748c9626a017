#include "engine/pass_clock.h"

#include "foundation/clock.h"

namespace {

// Passes run on the service thread; a thread of its own keeps tests that
// tick on several threads apart.
thread_local bool t_inPass = false;
thread_local DATE_TIME t_passNow;

}  // namespace

PASS_CLOCK::PASS_CLOCK() {
    GetLocalNow(&t_passNow);
    t_inPass = true;
}

PASS_CLOCK::~PASS_CLOCK() { t_inPass = false; }

void PassLocalNow(DATE_TIME* now) {
    if (t_inPass) {
        *now = t_passNow;
        return;
    }
    GetLocalNow(now);
}
