#include "netlib/http_body_file_win32.h"

#include <windows.h>

#include <memory>

#include "netlib/http_body.h"

namespace {

constexpr int32_t kFilePiece = 65536;

class FILE_SINK : public BODY_SINK {
public:
    explicit FILE_SINK(HANDLE file) : file_(file), piece_(new char[kFilePiece]) {}
    ~FILE_SINK() override { CloseHandle(file_); }
    FILE_SINK(const FILE_SINK&) = delete;
    FILE_SINK& operator=(const FILE_SINK&) = delete;
    char* Room(int32_t* length) override {
        *length = kFilePiece;
        return piece_.get();
    }
    int32_t Commit(int32_t length) override {
        DWORD written = 0;
        if (!WriteFile(file_, piece_.get(), static_cast<DWORD>(length), &written, nullptr) ||
            written != static_cast<DWORD>(length)) {
            DWORD code = GetLastError();
            return code != 0 ? static_cast<int32_t>(code) : ERROR_WRITE_FAULT;
        }
        return 0;
    }

private:
    HANDLE file_;
    std::unique_ptr<char[]> piece_;
};

}  // namespace

int32_t ReceiveBodyToFile(BUFFERED_READER* reader, int32_t timeoutSeconds, int32_t length,
                          const char* path) {
    bool started = false;
    int32_t code = WaitForBody(reader, timeoutSeconds, &started);
    if (code != 0) return code;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int32_t>(GetLastError());
    FILE_SINK sink(file);
    if (!started) return 0;
    return ReceiveBodyInto(reader, timeoutSeconds, length, 0, &sink);
}
