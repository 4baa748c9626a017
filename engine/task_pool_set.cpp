#include "engine/task_pool_set.h"

#include <cstdlib>
#include <new>

#include "engine/pass_clock.h"
#include "engine/report.h"
#include "engine/stop_batch.h"
#include "engine/task_pool.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

constexpr int kPathCapacity = 512;

// Goes on from where loading stopped: the cursor is a copy that already stands behind the last
// name taken.
void ReportFilesLeftOut(const char* directory, const char* cursor) {
    char name[kPathCapacity];
    char path[kPathCapacity];
    char limit[12];
    IntToString(kTaskPoolSetCapacity, limit, sizeof limit);
    while (NextToken(&cursor, '\n', name, sizeof name)) {
        if (IsBlank(name)) continue;
        JoinPath(path, directory, name, nullptr, sizeof path);
        ReportMessage(MessageError, "TaskPoolLimit", path, limit);
    }
}

}  // namespace

TASK_POOL_SET* CreateTaskPoolSet() {
    return new (std::nothrow) TASK_POOL_SET{0, 0, nullptr, nullptr};
}

void FreeTaskPoolSet(TASK_POOL_SET* set) {
    if (set == nullptr) return;
    for (int i = set->count - 1; i >= 0; --i) delete set->pools[i];
    // The arrays come from calloc and the set from new, so each needs its own way of release.
    free(set->pools);
    free(set->quiet);
    delete set;
}

int LoadTaskPools(TASK_POOL_SET* set, const char* directory, const char* list) {
    if (set == nullptr) return -1;
    set->capacity = kTaskPoolSetCapacity;
    set->count = 0;
    set->pools = static_cast<TASK_POOL**>(calloc(kTaskPoolSetCapacity, sizeof(TASK_POOL*)));
    if (set->pools == nullptr) {
        set->capacity = 0;
        ReportMessage(MessageError, "AllocMemory");
        return -1;
    }
    // Without the records every pool is ticked in every pass, as it should
    // be anyway.
    free(set->quiet);
    // Zeroed memory means known is false in every record, so no pool starts out as quiet.
    set->quiet = static_cast<POOL_QUIET*>(calloc(kTaskPoolSetCapacity, sizeof(POOL_QUIET)));
    const char* cursor = list;
    char name[kPathCapacity];
    char path[kPathCapacity];
    // The capacity is tested first. Otherwise a full set would still take a name off the list, and
    // that file would be neither loaded nor reported.
    while (set->count < set->capacity && NextToken(&cursor, '\n', name, sizeof name)) {
        // A blank piece (an empty list, a trailing line feed) names no file.
        if (IsBlank(name)) continue;
        JoinPath(path, directory, name, nullptr, sizeof path);
        TASK_POOL* pool = new (std::nothrow) TASK_POOL;
        if (pool == nullptr) {
            ReportMessage(MessageError, "AllocMemory");
            return -1;
        }
        if (pool->LoadTaskPoolFile(path) < 0) {
            delete pool;
            continue;
        }
        ReportMessage(MessageInfo, "TaskPoolLoaded", path);
        set->pools[set->count++] = pool;
    }
    // Every file of the directory is either loaded or named in the log.
    if (set->count == set->capacity) ReportFilesLeftOut(directory, cursor);
    return 0;
}

int StartAllTaskPools(TASK_POOL_SET* set) {
    if (set == nullptr) return 0;
    for (int i = 0; i < set->count; ++i) {
        // Drops what an earlier run found, so the first pass asks every pool.
        if (set->quiet != nullptr) set->quiet[i].known = false;
        if (set->pools[i]->StartTaskPool() < 0) return -1;
    }
    return 0;
}

namespace {

// A clock set back before since could reach a slot that the pool has not
// been asked about.
bool StillQuiet(const POOL_QUIET& quiet, const DATE_TIME& now) {
    // The end is open: with until at 12:00:00, a pass at 11:59:59 skips the pool and one at
    // 12:00:00 ticks it.
    return quiet.known && CompareDateTimes(&quiet.since, &now) <= 0 && CompareDateTimes(&now, &quiet.until) < 0;
}

}  // namespace

int TickAllTaskPools(TASK_POOL_SET* set) {
    if (set == nullptr) return 0;
    PASS_CLOCK clock;
    DATE_TIME now;
    // One time serves the whole pass, cut to full seconds so that a small step back within a
    // second does not end the quiet.
    PassLocalNow(&now);
    now.millisecond = 0;
    int progress = 0;
    for (int i = 0; i < set->count; ++i) {
        POOL_QUIET* quiet = set->quiet != nullptr ? &set->quiet[i] : nullptr;
        if (quiet != nullptr && StillQuiet(*quiet, now)) continue;
        int count = set->pools[i]->TickTaskPool();
        if (count < 0) return -1;
        progress += count;
        if (quiet == nullptr) continue;
        quiet->known = set->pools[i]->QuietUntil(now, &quiet->until);
        quiet->since = now;
    }
    return progress;
}

// One batch for every pool: the workers of all pools are asked before any
// is waited for, so the service stops within one bound however many are stuck.
void StopAllTaskPools(TASK_POOL_SET* set) {
    if (set == nullptr) return;
    STOP_BATCH batch;
    for (int i = 0; i < set->count; ++i) set->pools[i]->KillObjects();
    batch.Finish();
    for (int i = 0; i < set->count; ++i) set->pools[i]->ClearRunQueue();
}
