// A set that loads nothing: the service runs idle until the engine's task
// pools take this file's place.
#include <new>

#include "engine/task_pool_set.h"

struct TASK_POOL_SET {
    int capacity;
    int count;
};

TASK_POOL_SET* CreateTaskPoolSet() { return new (std::nothrow) TASK_POOL_SET{0, 0}; }

void FreeTaskPoolSet(TASK_POOL_SET* set) { delete set; }

int LoadTaskPools(TASK_POOL_SET* set, const char*, const char*) {
    if (set != nullptr) set->capacity = 1000;
    return 0;
}

int StartAllTaskPools(TASK_POOL_SET*) { return 0; }

int TickAllTaskPools(TASK_POOL_SET*) { return 0; }

void StopAllTaskPools(TASK_POOL_SET*) {}
