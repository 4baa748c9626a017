#include "engine/tick_budget.h"

#include <atomic>
#include <chrono>

#include "engine/service_status.h"

namespace {

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<TICK_CLOCK> g_clock{nullptr};

}  // namespace

void SetTickClockForTesting(TICK_CLOCK clock) { g_clock.store(clock); }

int64_t TickClockMs() {
    TICK_CLOCK clock = g_clock.load(std::memory_order_relaxed);
    return clock != nullptr ? clock() : SteadyMs();
}

TICK_BUDGET::TICK_BUDGET(int64_t milliseconds) : deadline_(TickClockMs() + milliseconds) {}

bool TICK_BUDGET::Spent() {
    if (GetCurrentServiceState() == ServiceStopPending) {
        stopping_ = true;
        return true;
    }
    if (++asks_ % kAsksPerClockRead != 0) return false;
    return TickClockMs() >= deadline_;
}
