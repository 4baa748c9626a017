// The clock seam. Readers run on the service thread and on every worker, so
// the active source is one atomic pointer: a swap by a test never tears.
#include "foundation/clock.h"

#include <atomic>

#include "foundation/system_clock.h"

namespace {

std::atomic<CLOCK_SOURCE> g_source{nullptr};

void ReadClock(int local, DATE_TIME* dt) {
    CLOCK_SOURCE source = g_source.load(std::memory_order_acquire);
    if (source != nullptr) {
        source(local, dt);
    } else {
        ReadSystemClock(local, dt);
    }
}

}  // namespace

void GetUtcNow(DATE_TIME* dt) {
    ReadClock(0, dt);
}

void GetLocalNow(DATE_TIME* dt) {
    ReadClock(1, dt);
}

void SetClockForTesting(CLOCK_SOURCE source) {
    g_source.store(source, std::memory_order_release);
}
