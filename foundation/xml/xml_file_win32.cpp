// Files shared for reading and writing with other processes, as the service
// and an editor or the configurator may hold a task pool file at once.
#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "foundation/files.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_file.h"

// On success *result is left untouched, so the returned pointer, not *result, tells whether the
// open worked.
FILE* OpenXmlFileForReading(const char* path, XML_RESULT* result) {
    FILE* file = OpenFileNoInherit(path != nullptr ? path : "", "rb", _SH_DENYNO);
    if (file == nullptr) *result = XmlResultFromErrno(errno);
    return file;
}

// Tries the names path.~00 to path.~99 in turn. The file is made with _O_EXCL, so one that already
// exists is skipped with EEXIST and never overwritten.
FILE* CreateXmlTempFile(const char* path, char* tempPath, int tempCapacity, XML_RESULT* result) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int length = FormatBounded(tempPath, tempCapacity, "%s.~%02d", path != nullptr ? path : "",
                                   attempt);
        // A name that reaches the last usable character is taken as cut off: with a capacity of
        // 1024, a length of 1023 or more ends in XML_OPEN_FAILED.
        if (length >= tempCapacity - 1) break;
        int fd = _sopen(tempPath, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                        _SH_DENYNO,
                        _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *result = XmlResultFromErrno(errno);
            return nullptr;
        }
        FILE* file = _fdopen(fd, "wb");
        if (file == nullptr) {
            *result = XmlResultFromErrno(errno);
            // errno is read before this call can change it. The descriptor must be closed first,
            // since Windows refuses to delete a file held open without delete sharing.
            _close(fd);
            DeleteFileA(tempPath);
        }
        return file;
    }
    *result = XML_OPEN_FAILED;
    return nullptr;
}

XML_RESULT ReplaceXmlFile(const char* tempPath, const char* path) {
    if (MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return XML_OK;
    }
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return XML_ACCESS_DENIED;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return XML_FILE_NOT_FOUND;
    default: return XML_OPEN_FAILED;
    }
}

void RemoveXmlTempFile(const char* tempPath) { DeleteFileA(tempPath); }
