#include "netlib/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Set before requests run and read from every thread that calls in; atomics
// keep a late change from tearing the pair seen by one text.
std::atomic<NETVANE_DEBUG_CALLBACK> g_callback{nullptr};
std::atomic<uint32_t> g_userValue{0};

constexpr int kDebugBuffer = 512;
constexpr int kDebugLimit = 500;

}  // namespace

void SetDebugHook(NETVANE_DEBUG_CALLBACK callback, uint32_t userValue) {
    g_userValue.store(userValue);
    g_callback.store(callback);
}

void DebugLog(const char* format, ...) {
    NETVANE_DEBUG_CALLBACK callback = g_callback.load();
    if (callback == nullptr || format == nullptr) return;
    char text[kDebugBuffer];
    va_list args;
    va_start(args, format);
    vsnprintf(text, kDebugLimit, format, args);
    va_end(args);
    text[kDebugLimit - 1] = '\0';
    callback(text, g_userValue.load());
}
