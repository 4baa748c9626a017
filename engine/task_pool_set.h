// The set of all task pools of one service run, as the service loop drives
// it: created empty, loaded from the task pool directory, started once,
// ticked while running, stopped once, freed.
#pragma once

#include "foundation/datetime.h"

class TASK_POOL;

constexpr int kTaskPoolSetCapacity = 1000;

// What the last tick of a pool found about the ticks after it: from since
// until before until a tick would do nothing, so the pass leaves the pool
// alone. An idle service with many pools then touches this record of each
// pool once a second instead of the objects of all of them.
struct POOL_QUIET {
    bool known;
    DATE_TIME since;
    DATE_TIME until;
};

struct TASK_POOL_SET {
    int capacity;  // 0 when created, kTaskPoolSetCapacity once loading begins
    int count;
    TASK_POOL** pools;
    POOL_QUIET* quiet;  // one per place of pools; null ticks every pool
};

// Null when memory runs out.
TASK_POOL_SET* CreateTaskPoolSet();
// Frees the pools from the last to the first, then the set.
void FreeTaskPoolSet(TASK_POOL_SET* set);

// Loads every file of the list (names separated by line feeds, of any
// length) from the directory, in list order; a file that fails is reported
// and takes no place. 0, or -1 when memory ran out.
int LoadTaskPools(TASK_POOL_SET* set, const char* directory, const char* list);
// 0, or -1 when a pool could not be started.
int StartAllTaskPools(TASK_POOL_SET* set);
// The number of run steps that made progress, or -1 on failure.
int TickAllTaskPools(TASK_POOL_SET* set);
// Ends every object's work and empties every run queue.
void StopAllTaskPools(TASK_POOL_SET* set);
