// What the benchmarks share: a steady clock, the median of rounds, and an
// owner that lets an action run outside a task pool and drops its reports.
// Header-only, for the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/object_owner.h"

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class SILENT_POOL : public OBJECT_OWNER {
public:
    int ForwardRunReport(int, const char*, const char*, RUN_CONTEXT*, const char*, const char*, const char*,
                         const char*) override {
        return 0;
    }
    int PreExecuteAnswer(OBJECT*, RUN_CONTEXT*) override { return 0; }
    void MarkModified() override {}
    void SnapRectToRaster(RECT32*) override {}
    OBJECT_LINK* FirstLink() override { return nullptr; }
};
