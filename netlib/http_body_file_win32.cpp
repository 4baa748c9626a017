#include "netlib/http_body_file_win32.h"

#include <windows.h>

#include "netlib/http_body.h"

namespace {

class FILE_SINK : public BODY_SINK {
public:
    explicit FILE_SINK(HANDLE file) : file_(file) {}
    ~FILE_SINK() override { CloseHandle(file_); }
    FILE_SINK(const FILE_SINK&) = delete;
    FILE_SINK& operator=(const FILE_SINK&) = delete;
    int32_t Write(const char* data, int32_t length) override {
        DWORD written = 0;
        if (!WriteFile(file_, data, static_cast<DWORD>(length), &written, nullptr) ||
            written != static_cast<DWORD>(length)) {
            DWORD code = GetLastError();
            return code != 0 ? static_cast<int32_t>(code) : ERROR_WRITE_FAULT;
        }
        return 0;
    }

private:
    HANDLE file_;
};

}  // namespace

int32_t ReceiveBodyToFile(NET_STREAM* stream, int32_t timeoutSeconds, int32_t length,
                          const char* path) {
    bool readable = false;
    int32_t code = WaitForBody(stream, timeoutSeconds, &readable);
    if (code != 0) return code;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int32_t>(GetLastError());
    FILE_SINK sink(file);
    return ReceiveBodyInto(stream, timeoutSeconds, length, 0, readable, &sink);
}
