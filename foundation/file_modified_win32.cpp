// The age test of the file actions: a file's last-write time against a
// calendar time.
#include <windows.h>

#include "foundation/datetime.h"

int CompareFileModified(const char* path, const DATE_TIME* dt) {
    if (path == nullptr || path[0] == '\0') return 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 1;
    uint64_t fileTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
    DATE_TIME modified;
    FileTimeToDateTime(fileTime, &modified);
    return CompareDateTimes(&modified, dt);
}
