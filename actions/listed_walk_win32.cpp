/*
 * Walks the listed directories one after another and keeps apart three ways a row can end:
 * refused, stopped by the worker, or given up by the walk. ForwardEntry stands between
 * WalkDirectory and the worker's callback and notes in ROW_WALK when the callback asked to stop.
 */
#include "actions/listed_walk.h"

#include "actions/listed_directory.h"
#include "engine/object.h"
#include "foundation/text_span.h"

namespace {

// Tells the walk's own stop by its callback from one the walk gave up on.
struct ROW_WALK {
    const LISTED_WALK* walk;
    bool stoppedByCallback;
};

int ForwardEntry(const char* root, const char* subdir, const char* name, uint32_t sizeHigh,
                 uint32_t sizeLow, uint32_t attributes, const DATE_TIME* created,
                 const DATE_TIME* modified, const DATE_TIME* accessed, void* user) {
    ROW_WALK* row = static_cast<ROW_WALK*>(user);
    int answer = row->walk->callback(root, subdir, name, sizeHigh, sizeLow, attributes, created,
                                     modified, accessed, row->walk->user);
    if (answer != 0) row->stoppedByCallback = true;
    return answer;
}

}  // namespace

bool WalkListedDirectories(OBJECT* object, const char* rows, const LISTED_WALK& walk) {
    bool complete = true;
    const char* cursor = rows;
    TEXT_SPAN row;
    for (int rowNumber = 1; NextFieldSpan(&cursor, '\n', &row); ++rowNumber) {
        // A stop is no failure: the answer still tells only whether the rows so far were complete.
        if (walk.stopRequested(walk.user)) return complete;
        char directory[kListedPathCapacity];
        if (!TakeListedDirectory(object, row.start, row.length, rowNumber, directory)) {
            complete = false;
            continue;
        }
        ROW_WALK rowWalk = {&walk, false};
        int result = WalkDirectory(directory, nullptr, walk.recurse, walk.dirMode, ForwardEntry, &rowWalk);
        // The result 1 alone does not tell who ended the walk, so the flag decides whether it is
        // reported.
        if (result == 1 && !rowWalk.stoppedByCallback) {
            object->ReportRun(3, "DirectoryWalkFailed", object->CurrentRunContext(), directory);
            complete = false;
        }
    }
    return complete;
}
