// Run contexts kept for the next runs of a pool. A chain that runs once per
// delivered record copies the run context at every link, and a fresh copy
// costs a heap block for each variable, its name and its value; a kept
// context that is copied into again reuses all of them where the names and
// sizes match, which is the rule for the rows of one result.
#pragma once

#include <cstdint>

class RUN_CONTEXT;

class SPARE_RUN_CONTEXTS {
public:
    SPARE_RUN_CONTEXTS() = default;
    ~SPARE_RUN_CONTEXTS();
    SPARE_RUN_CONTEXTS(const SPARE_RUN_CONTEXTS&) = delete;
    SPARE_RUN_CONTEXTS& operator=(const SPARE_RUN_CONTEXTS&) = delete;

    // A kept context, its variables and result code left as they were (for
    // CopyRunContext to overwrite), or a new empty one; null when memory ran
    // out.
    RUN_CONTEXT* Take();
    // Keeps the context for a later Take, or frees it when enough are kept
    // or when its values are large (no memory is held for long that a
    // single run needed once).
    void Give(RUN_CONTEXT* context);

    static constexpr int kKept = 8;
    static constexpr int32_t kKeptValueBytes = 64 * 1024;

private:
    RUN_CONTEXT* kept_[kKept] = {};
    int count_ = 0;
};
