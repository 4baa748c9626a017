/*
 * Appends lines to a log file and shortens one to its newer half. Shortening reads the whole file
 * into memory, picks the part to keep and writes it to a temporary file that replaces the
 * original. The raw handles on that path sit in FileHandle, which closes them on early returns.
 * The append goes through the C runtime instead and answers null for success or the name of the
 * error.
 */
#include <windows.h>

#include <share.h>

#include <cstring>
#include <memory>
#include <new>

#include "foundation/errno_key.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Gives the result that the destructor has to drop, and marks the handle closed so that the
    // destructor does not close it again.
    bool close() {
        if (h_ == INVALID_HANDLE_VALUE) return true;
        BOOL ok = CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE h_;
};

bool ReadWhole(const char* path, char* buffer, DWORD size) {
    FileHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    DWORD done = 0;
    while (done < size) {
        DWORD got = 0;
        // A read of zero bytes means the file got shorter since it was measured; without this test
        // the loop would not end.
        if (!ReadFile(file.get(), buffer + done, size - done, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

bool WriteWhole(const char* path, const char* data, DWORD size) {
    FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    DWORD done = 0;
    while (done < size) {
        DWORD put = 0;
        if (!WriteFile(file.get(), data + done, size - done, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return FlushFileBuffers(file.get()) && file.close();
}

// The kept part goes to a fresh file beside the old one, which it then
// replaces: a failure on the way leaves the old file as it was.
bool ReplaceContent(const char* path, const char* data, DWORD size) {
    char directory[MAX_PATH];
    CopyBounded(directory, path, sizeof directory);
    CutLastComponent(directory);
    if (directory[0] == '\0') CopyBounded(directory, ".", sizeof directory);
    char temporary[MAX_PATH];
    // With 0 as its number GetTempFileNameA creates the file itself, so a later failure has to
    // delete it. The same directory keeps the replacing rename on one volume.
    if (GetTempFileNameA(directory, "plm", 0, temporary) == 0) return false;
    if (!WriteWhole(temporary, data, size) ||
        !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

}  // namespace

const char* AppendLineToFile(const char* path, const char* text) {
    FILE* file = OpenFileNoInherit(path, "ab", _SH_DENYWR);
    if (file == nullptr) return ErrnoKeyName();
    if (text == nullptr) text = "";
    const size_t length = strlen(text);
    const char* failure = nullptr;
    if (fwrite(text, 1, length, file) != length || fwrite("\r\n", 1, 2, file) != 2) {
        failure = ErrnoKeyName();
    }
    // Buffered bytes meet the disk only here, so a full disk shows at the close.
    if (fclose(file) != 0 && failure == nullptr) failure = ErrnoKeyName();
    return failure;
}

int KeepSecondHalfOfFile(const char* path, int fromLineStart) {
    const int32_t size = FileSizeOf(path);
    if (size < 0) return -1;
    // Rounded down, so a file of one byte or none stays untouched. Nine bytes keep the last four.
    const int32_t keep = size / 2;
    if (keep == 0) return 0;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) return -1;
    if (!ReadWhole(path, buffer.get(), static_cast<DWORD>(size))) return -1;
    const char* part = buffer.get() + (size - keep);
    int32_t partLength = keep;
    if (fromLineStart) {
        const void* lineFeed = memchr(part, '\n', static_cast<size_t>(partLength));
        if (lineFeed == nullptr) {
            // The kept half lies inside one line; no line start is left in it, and the file
            // becomes empty.
            partLength = 0;
        } else {
            const char* next = static_cast<const char*>(lineFeed) + 1;
            partLength -= static_cast<int32_t>(next - part);
            part = next;
        }
    }
    return ReplaceContent(path, part, static_cast<DWORD>(partLength)) ? 0 : -1;
}
