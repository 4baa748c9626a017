// The age test of the file actions: a file's last-write time against a
// calendar time.
#include <windows.h>

#include "foundation/datetime.h"

// Answers 0 with the UTC write time, 1 when the file or its directory does not exist, and -1
// otherwise; modified is set only on 0.
int ReadFileModified(const char* path, DATE_TIME* modified) {
    if (path == nullptr || path[0] == '\0') return -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 1 : -1;
    }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    uint64_t fileTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
    FileTimeToDateTime(fileTime, modified);
    return 0;
}

// A file whose time cannot be read counts as newer than dt.
int CompareFileModified(const char* path, const DATE_TIME* dt) {
    if (path == nullptr || path[0] == '\0') return 0;
    DATE_TIME modified;
    if (ReadFileModified(path, &modified) != 0) return 1;
    return CompareDateTimes(&modified, dt);
}
