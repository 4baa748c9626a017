/*
 * Wraps Win32 file calls so that a failure comes back as a number or null, though the codes differ
 * from function to function. Directory creation and copying share one replaceable sleep,
 * g_retrySleep, which they call between failed attempts. A copy whose target directory is missing
 * hands that directory to CreateDirectoryPath, which climbs to an existing parent and creates
 * downwards from there.
 */
#include <windows.h>

#include <share.h>

#include <atomic>
#include <cstring>

#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

std::atomic<RETRY_SLEEP> g_retrySleep{&SleepMilliseconds};

void RetrySleep(uint32_t milliseconds) { g_retrySleep.load()(milliseconds); }

}  // namespace

// Null brings back the real Sleep, so g_retrySleep never holds a null pointer; the atomic lets it
// be swapped while other threads copy.
void SetRetrySleep(RETRY_SLEEP sleep) { g_retrySleep.store(sleep != nullptr ? sleep : &SleepMilliseconds); }

int PathExists(const char* path) {
    if (path == nullptr) return 0;
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int DirectoryExists(const char* path) {
    if (path == nullptr) return 0;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

// A directory answers -1 because CreateFileA opens none without FILE_FLAG_BACKUP_SEMANTICS; so
// does a file above 2147483647 bytes, which int32_t cannot hold.
int32_t FileSizeOf(const char* path) {
    if (path == nullptr) return -1;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size;
    BOOL ok = GetFileSizeEx(file, &size);
    CloseHandle(file);
    if (!ok || size.QuadPart > INT32_MAX) return -1;
    return static_cast<int32_t>(size.QuadPart);
}

uint32_t CreateDirectoryPath(const char* path, int retries, uint32_t sleepMs) {
    if (IsBlank(path) || DirectoryExists(path)) return 0;
    if (!IsTopLevelPath(path)) {
        char self[512];
        char parent[512];
        CopyBounded(self, path, sizeof self);
        CopyBounded(parent, self, sizeof parent);
        CutLastComponent(parent);
        // A colon inside the path ends the cut early; climbing on would never end.
        if (CompareExact(parent, self) == 0) return ERROR_INVALID_NAME;
        // With only C:\a present, a request for C:\a\b\c creates C:\a\b here and C:\a\b\c below.
        // Parents get one attempt without retries.
        uint32_t result = CreateDirectoryPath(parent, 0, 0);
        if (result != 0) return result;
    }
    DWORD error = 0;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (CreateDirectoryA(path, nullptr)) return 0;
        error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) {
            // Another worker may have created it since the test above.
            return DirectoryExists(path) ? 0 : ERROR_ALREADY_EXISTS;
        }
        if (attempt < retries) RetrySleep(sleepMs);
    }
    return error;
}

uint32_t CopyFileWithRetry(const char* source, const char* target, int retries, uint32_t sleepMs) {
    DWORD attributes = GetFileAttributesA(target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(target, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    bool directoryMade = false;
    DWORD error = 0;
    int attempts = 0;
    while (attempts <= retries) {
        if (CopyFileA(source, target, FALSE)) return 0;
        error = GetLastError();
        // CopyFileA reports a missing source directory with the same code. The flag allows one
        // creation, so that case goes on to the counted attempts instead of looping here.
        if (error == ERROR_PATH_NOT_FOUND && !directoryMade) {
            directoryMade = true;
            char directory[512];
            CopyBounded(directory, target, sizeof directory);
            CutLastComponent(directory);
            uint32_t result = CreateDirectoryPath(directory, 0, 0);
            if (result != 0) return result;
            continue;
        }
        ++attempts;
        if (attempts <= retries) RetrySleep(sleepMs);
    }
    return error;
}

int RemoveFile(const char* path) { return path != nullptr && DeleteFileA(path) ? 0 : 1; }

int RemoveEmptyDirectory(const char* path) { return path != nullptr && RemoveDirectoryA(path) ? 0 : 1; }

int MoveFileTo(const char* source, const char* target) {
    if (source == nullptr || target == nullptr) return -1;
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail; the copy flag
    // allows a move to another volume.
    return MoveFileExA(source, target, MOVEFILE_COPY_ALLOWED) ? 0 : -1;
}

FILE* OpenFileNoInherit(const char* path, const char* mode, int shareFlag) {
    if (path == nullptr || mode == nullptr) return nullptr;
    char noInherit[16];
    CopyBounded(noInherit, mode, sizeof noInherit);
    // N keeps child processes from inheriting the handle: "ab" becomes "abN".
    AppendBounded(noInherit, "N", sizeof noInherit);
    return _fsopen(path, noInherit, shareFlag);
}
