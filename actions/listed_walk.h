// The walk of the delete and rename workers over the rows of their
// DIRECTORIES list: each row taken as TakeListedDirectory takes it, then
// walked with the worker's callback.
#pragma once

#include "foundation/files.h"

class OBJECT;

struct LISTED_WALK {
    int recurse;
    int dirMode;
    WALK_CALLBACK callback;
    // Asked before each row: true ends the walk (the worker's stop).
    bool (*stopRequested)(void* user);
    void* user;
};

// Walks every row of rows (separated by line feeds) until a stop is
// requested; the object reports. A refused row, and a walk that ended without the
// callback asking (a subdirectory that could not be listed has left files
// out), are reported and make the answer false; the other rows are still
// walked, so one bad row spoils no other. A root that cannot be listed at
// all gives no entries and no report.
bool WalkListedDirectories(OBJECT* object, const char* rows, const LISTED_WALK& walk);
