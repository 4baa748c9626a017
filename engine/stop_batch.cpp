#include "engine/stop_batch.h"

#include "engine/tick_budget.h"

namespace {

thread_local STOP_BATCH* t_current = nullptr;

// The engine's one monotonic clock, which the tick's budget reads too.
uint64_t SteadyMilliseconds() { return static_cast<uint64_t>(TickClockMs()); }

}  // namespace

STOP_BATCH::STOP_BATCH(uint32_t boundMs, MILLISECOND_CLOCK clock)
    : boundMs_(boundMs), clock_(clock != nullptr ? clock : &SteadyMilliseconds), previous_(t_current) {
    t_current = this;
}

STOP_BATCH::~STOP_BATCH() {
    Finish();
    if (current_) t_current = previous_;
}

STOP_BATCH* STOP_BATCH::Current() { return t_current; }

void STOP_BATCH::Join(STOPPING_WORKER* worker) {
    worker->nextInBatch_ = nullptr;
    worker->ended_ = false;
    if (last_ == nullptr) {
        first_ = worker;
    } else {
        last_->nextInBatch_ = worker;
    }
    last_ = worker;
}

void STOP_BATCH::Finish() {
    // Whatever AfterStop does, it waits on its own and joins nothing here.
    if (current_) t_current = previous_;
    current_ = false;
    const uint64_t deadline = clock_() + boundMs_;
    for (STOPPING_WORKER* w = first_; w != nullptr; w = w->nextInBatch_) {
        const uint64_t now = clock_();
        const uint32_t left = now < deadline ? static_cast<uint32_t>(deadline - now) : 0;
        w->ended_ = w->AwaitEnd(left);
    }
    STOPPING_WORKER* w = first_;
    first_ = last_ = nullptr;
    while (w != nullptr) {
        // AfterStop may let the object go, and the link with it.
        STOPPING_WORKER* next = w->nextInBatch_;
        w->AfterStop(w->ended_);
        w = next;
    }
}
