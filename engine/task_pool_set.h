// The set of all task pools of one service run, as the service loop drives
// it: created empty, loaded from the task pool directory, started once,
// ticked while running, stopped once, freed.
#pragma once

struct TASK_POOL_SET;

// Null when memory runs out.
TASK_POOL_SET* CreateTaskPoolSet();
void FreeTaskPoolSet(TASK_POOL_SET* set);

// Loads every file of the list (names separated by line feeds) from the
// directory; 0, or -1 when memory ran out.
int LoadTaskPools(TASK_POOL_SET* set, const char* directory, const char* list);
// 0, or -1 when a pool could not be started.
int StartAllTaskPools(TASK_POOL_SET* set);
// The number of run steps that made progress, or -1 on failure.
int TickAllTaskPools(TASK_POOL_SET* set);
// Ends every object's work and empties every run queue.
void StopAllTaskPools(TASK_POOL_SET* set);
