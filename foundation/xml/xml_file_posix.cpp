// The portable counterpart of xml_file_win32.cpp for the native tree, where
// files have no share modes.
#if !defined(_WIN32)

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/strings.h"
#include "foundation/xml/xml_file.h"

FILE* OpenXmlFileForReading(const char* path, XML_RESULT* result) {
    FILE* file = fopen(path != nullptr ? path : "", "rb");
    if (file == nullptr) *result = XmlResultFromErrno(errno);
    return file;
}

// Tries path.~00 to path.~99 and takes the first name not in use. Staying in the target's
// directory lets the later rename replace the file in one step.
FILE* CreateXmlTempFile(const char* path, char* tempPath, int tempCapacity, XML_RESULT* result) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int length = FormatBounded(tempPath, tempCapacity, "%s.~%02d", path != nullptr ? path : "",
                                   attempt);
        // A name that reaches the last usable byte counts as cut off, which ends in
        // XML_OPEN_FAILED.
        if (length >= tempCapacity - 1) break;
        // O_EXCL makes the open fail with EEXIST on an existing file, so none is overwritten.
        int fd = open(tempPath, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *result = XmlResultFromErrno(errno);
            return nullptr;
        }
        FILE* file = fdopen(fd, "wb");
        // The code is taken from errno before close and unlink can change it; null is then
        // returned.
        if (file == nullptr) {
            *result = XmlResultFromErrno(errno);
            close(fd);
            unlink(tempPath);
        }
        return file;
    }
    *result = XML_OPEN_FAILED;
    return nullptr;
}

XML_RESULT ReplaceXmlFile(const char* tempPath, const char* path) {
    if (rename(tempPath, path) == 0) return XML_OK;
    return XmlResultFromErrno(errno);
}

void RemoveXmlTempFile(const char* tempPath) { unlink(tempPath); }

#endif
