#include "netlib/http_body_file_win32.h"

#include <windows.h>

#include <memory>

#include "netlib/http_body.h"

namespace {

// Received bytes gather in memory and go to the file in large writes; each
// receive is still offered a whole reader block, so a nearly full piece
// never makes the receives small.
constexpr int32_t kFilePiece = 256 * 1024;
constexpr int32_t kLeastRoom = BUFFERED_READER::kDefaultBlock;

class FILE_SINK : public BODY_SINK {
public:
    explicit FILE_SINK(HANDLE file) : file_(file), piece_(new char[kFilePiece]) {}
    ~FILE_SINK() override { CloseHandle(file_); }
    FILE_SINK(const FILE_SINK&) = delete;
    FILE_SINK& operator=(const FILE_SINK&) = delete;
    char* Room(int32_t* length) override {
        *length = kFilePiece - stored_;
        return piece_.get() + stored_;
    }
    int32_t Commit(int32_t length) override {
        stored_ += length;
        return kFilePiece - stored_ < kLeastRoom ? Flush() : 0;
    }
    // Writes what is gathered; also after a failed receive, so the part
    // received before it is in the file.
    int32_t Flush() {
        const DWORD length = static_cast<DWORD>(stored_);
        stored_ = 0;
        if (length == 0) return 0;
        DWORD written = 0;
        if (!WriteFile(file_, piece_.get(), length, &written, nullptr) || written != length) {
            DWORD code = GetLastError();
            return code != 0 ? static_cast<int32_t>(code) : ERROR_WRITE_FAULT;
        }
        return 0;
    }

private:
    HANDLE file_;
    std::unique_ptr<char[]> piece_;
    int32_t stored_ = 0;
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
    code = ReceiveBodyInto(reader, timeoutSeconds, length, 0, &sink);
    const int32_t written = sink.Flush();
    return code != 0 ? code : written;
}
