/*
 * Walks a directory tree through the Windows file search, and lists the matching files of a single
 * directory as one text. WalkDirectory opens a search per directory and hands each entry to
 * HandleEntry, which reports files at once and calls WalkDirectory again for subdirectories.
 * Reports reach the callback through Report, and a nonzero answer from it unwinds all levels and
 * ends the walk.
 */
#include <windows.h>

#include <cstring>

#include "foundation/datetime.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "foundation/walk_paths.h"

namespace {

// Owns one search handle and closes it on every way out, including the early returns inside the
// search loops. Copying is deleted because two owners would close the same handle twice.
class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// The common shape of the entry data, which Windows delivers in one structure from a search and in
// another from an attribute query.
struct ENTRY_INFO {
    uint32_t sizeHigh;
    uint32_t sizeLow;
    uint32_t attributes;
    FILETIME created;
    FILETIME modified;
    FILETIME accessed;
};

ENTRY_INFO FromFindData(const WIN32_FIND_DATAA& data) {
    return {data.nFileSizeHigh, data.nFileSizeLow, data.dwFileAttributes,
            data.ftCreationTime, data.ftLastWriteTime, data.ftLastAccessTime};
}

uint64_t FileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The null arguments tell the callback what is reported: a file has a name, a directory has a null
// name with its relative path in subdir, and the root has both null.
int Report(WALK_CALLBACK callback, void* user, const char* root, const char* subdir,
           const char* name, const ENTRY_INFO& info) {
    DATE_TIME created, modified, accessed;
    FileTimeToDateTime(FileTimeValue(info.created), &created);
    FileTimeToDateTime(FileTimeValue(info.modified), &modified);
    FileTimeToDateTime(FileTimeValue(info.accessed), &accessed);
    return callback(root, subdir, name, info.sizeHigh, info.sizeLow, info.attributes, &created,
                    &modified, &accessed, user);
}

// "." and ".." must be skipped, or the walk would enter the same directory again or climb out of
// the root.
bool IsPassedOver(const char* name) {
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strcmp(name, "._") == 0 ||
           strcmp(name, ".DS_Store") == 0;
}

// One entry of the search; 0 to go on, else the walk ends with 1.
int HandleEntry(const char* root, const char* subdir, int recurse, int dirMode,
                WALK_CALLBACK callback, void* user, const WIN32_FIND_DATAA& data) {
    const ENTRY_INFO info = FromFindData(data);
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Report(callback, user, root, subdir, data.cFileName, info);
    }
    // Without recursion subdirectories are neither entered nor reported, whatever dirMode says.
    if (!recurse) return 0;
    char relative[512];
    if (!WalkRelativePath(relative, sizeof relative, subdir, data.cFileName)) return 1;
    // A negative dirMode reports a directory before its contents, a positive one after them, and 0
    // not at all. The late order suits a callback that needs the contents dealt with first, such
    // as one that deletes.
    if (dirMode < 0 && Report(callback, user, root, relative, nullptr, info) != 0) return 1;
    // A junction or directory link may lead outside the root or back into
    // it: it is reported like a directory but never entered.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        WalkDirectory(root, relative, recurse, dirMode, callback, user) != 0) {
        return 1;
    }
    if (dirMode > 0 && Report(callback, user, root, relative, nullptr, info) != 0) return 1;
    return 0;
}

// Asks for the root's data afresh, since the search loop has overwritten its own. If the query
// fails, the root is still reported, with all values zero.
int ReportRootLast(const char* root, WALK_CALLBACK callback, void* user) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ENTRY_INFO info = {};
    if (GetFileAttributesExA(root, GetFileExInfoStandard, &data)) {
        info = {data.nFileSizeHigh, data.nFileSizeLow, data.dwFileAttributes,
                data.ftCreationTime, data.ftLastWriteTime, data.ftLastAccessTime};
    }
    return Report(callback, user, root, nullptr, nullptr, info) != 0 ? 1 : 0;
}

}  // namespace

// Answers 0 after a full walk, 1 when it was stopped, and -1 when this directory could not be
// searched. A -1 from a nested call reaches the outer caller as 1, because HandleEntry turns any
// nonzero answer into 1.
int WalkDirectory(const char* root, const char* subdir, int recurse, int dirMode,
                  WALK_CALLBACK callback, void* user) {
    if (root == nullptr || callback == nullptr) return -1;
    char pattern[512];
    if (!WalkSearchPattern(pattern, sizeof pattern, root, subdir)) return -1;
    WIN32_FIND_DATAA data;
    FindHandle search(FindFirstFileA(pattern, &data));
    if (!search.valid()) return -1;
    const bool outermost = subdir == nullptr;
    // Only the outermost call has a null subdir, so the root is reported once. This comes before
    // the loop because FindNextFileA reuses data.
    if (outermost && dirMode < 0 && Report(callback, user, root, nullptr, nullptr, FromFindData(data)) != 0) {
        return 1;
    }
    do {
        // In a do-while loop, continue still runs the condition, so the search moves on to the
        // next entry.
        if (IsPassedOver(data.cFileName)) continue;
        if (HandleEntry(root, subdir, recurse, dirMode, callback, user, data) != 0) return 1;
    } while (FindNextFileA(search.get(), &data));
    if (outermost && dirMode > 0) return ReportRootLast(root, callback, user);
    return 0;
}

// The answer counts every matching file, also those whose names found no room in out, so it can
// exceed the number of names listed.
int ListMatchingFiles(const char* directory, const char* pattern, char separator, char* out,
                      int capacity) {
    if (out == nullptr || capacity < 1) return 0;
    out[0] = '\0';
    if (IsBlank(directory) || separator == '\0') return 0;
    char search[1000];
    JoinPath(search, directory, "*", "*", sizeof search);
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA(search, &data));
    if (!find.valid()) return 0;
    int count = 0;
    int used = 0;
    const char separatorText[2] = {separator, '\0'};
    do {
        if (data.cFileName[0] == '.' || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!MatchWildcard(data.cFileName, pattern, 1)) continue;
        ++count;
        const int length = static_cast<int>(strlen(data.cFileName));
        // The 2 stands for a separator and the terminator. With capacity 10 and an empty list, 7
        // characters go in and 8 do not; a shorter name found later may still fit.
        if (length + 2 >= capacity - used) continue;
        if (used > 0) AppendBounded(out, separatorText, capacity);
        AppendBounded(out, data.cFileName, capacity);
        used = static_cast<int>(strlen(out));
    } while (FindNextFileA(find.get(), &data));
    return count;
}
