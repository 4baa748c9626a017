/*
 * Moves whole files between disk and memory in one read or write and reports failures as Windows
 * error codes. FILE_HANDLE closes the file on each return path. A read buffer passes to the caller
 * only on success; a failed read frees it here.
 */
#include "netlib/whole_file.h"

#include <windows.h>

#include <cstdlib>

namespace {

// Sole owner of a handle. Copying is deleted because two owners would close the same handle twice.
class FILE_HANDLE {
public:
    explicit FILE_HANDLE(HANDLE h) : handle_(h) {}
    ~FILE_HANDLE() {
        if (valid()) CloseHandle(handle_);
    }
    FILE_HANDLE(const FILE_HANDLE&) = delete;
    FILE_HANDLE& operator=(const FILE_HANDLE&) = delete;
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, not with null.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

int32_t LastError() { return static_cast<int32_t>(GetLastError()); }

}  // namespace

int32_t ReadWholeFile(const char* path, char** buffer, int32_t* length, int32_t flags) {
    if (buffer == nullptr || length == nullptr) return ERROR_INVALID_PARAMETER;
    *buffer = nullptr;
    *length = 0;
    FILE_HANDLE file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    // Moving to the end returns the length; the pointer must go back to the start before the read.
    const DWORD size = SetFilePointer(file.get(), 0, nullptr, FILE_END);
    if (size == INVALID_SET_FILE_POINTER) return LastError();
    if (SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return LastError();
    }
    // The length travels as a 32-bit signed value.
    if (size > 0x7FFFFFFEu) return ERROR_FILE_TOO_LARGE;
    char* data = static_cast<char*>(malloc(size + 1));
    if (data == nullptr) return 14;
    DWORD read = 0;
    if (!ReadFile(file.get(), data, size, &read, nullptr)) {
        // Saved before free, which may change the last error.
        int32_t code = LastError();
        free(data);
        return code;
    }
    // Uses the count actually read, which may be below size if the file shrank meanwhile. The
    // spare byte keeps the index inside the buffer even when all of it is filled.
    if ((flags & kReadWholeFileAsText) != 0) data[read] = '\0';
    *buffer = data;
    *length = static_cast<int32_t>(read);
    return 0;
}

// CREATE_ALWAYS empties an existing file at once, so a length of 0 leaves an empty file, and a
// failed write does not bring the old content back.
int32_t WriteWholeFile(const char* path, const void* data, int32_t length) {
    FILE_HANDLE file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    DWORD written = 0;
    if (length > 0 && !WriteFile(file.get(), data, static_cast<DWORD>(length), &written, nullptr)) {
        return LastError();
    }
    return 0;
}
