// What the delete and rename workers share: the directory of one
// DIRECTORIES row, the paths built from a walk's report, and the age filter
// against a reference time.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "foundation/datetime.h"

constexpr int kListedPathCapacity = 512;

// DIRECTORIES of the delete and rename actions: one directory path a row.
extern const LIST_ATTRIBUTE ListedDirectoriesList;

enum WALK_ATTRIBUTE_ID {
    WalkAttrYoungerThanDelta = 202,
    WalkAttrOlderThanDelta = 203,
    WalkAttrSubDirs = 204,
    WalkAttrDeltaTime = 205,
    WalkAttrDeltaUnit = 206,
};

// The walk and age attributes that both classes hold, by the same ids.
struct WALK_ATTRIBUTES {
    int32_t youngerThanDelta = 0;
    int32_t olderThanDelta = 0;
    int32_t subDirs = 1;
    int32_t deltaTime = 10;
    int32_t deltaUnit = 4;  // days

    // 0, or AttributeUnknown for an id that is not one of these.
    int Get(int32_t id, char* buffer, int capacity) const;
    int Set(int32_t id, const char* text);
};

// Takes one row (length bytes at start) as the directory to walk, expanded
// with the object's current run context, into out (kListedPathCapacity).
// A blank directory would stand for the root of the current drive, a path
// cut to fit would name another directory, and outside text may not lead a
// row out of the pool's folder (ExpandPath): each is refused with a level-3
// report (DirectoryNameEmpty with the row number, PathTooLong,
// PathLeavesFolder) and the answer false.
bool TakeListedDirectory(OBJECT* object, const char* start, int length, int rowNumber, char* out);

// out := root, then "\" and subdir when there is one, then "\" and name when
// there is one. A path that does not fit is refused with PathTooLong: cut,
// it would name another file.
bool JoinWalkPath(OBJECT* object, char* out, int capacity, const char* root, const char* subdir,
                  const char* name);

// Keeps only entries written at or after (younger) or at or before (older)
// a reference time deltaTime units of deltaUnit before now.
class AGE_FILTER {
public:
    explicit AGE_FILTER(const WALK_ATTRIBUTES& attributes);
    bool Passes(const DATE_TIME* modified) const;

private:
    bool younger_;
    bool older_;
    DATE_TIME reference_;
};
