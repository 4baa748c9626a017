// The existence tests of files.h for the native tree, so that code which only
// asks whether a path exists builds and runs there too.
#if !defined(_WIN32)

#include <sys/stat.h>

#include "foundation/files.h"

int PathExists(const char* path) {
    if (path == nullptr) return 0;
    struct stat status;
    return stat(path, &status) == 0 ? 1 : 0;
}

int DirectoryExists(const char* path) {
    if (path == nullptr) return 0;
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode) ? 1 : 0;
}

#endif
