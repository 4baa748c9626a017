#include "netlib/file_base64_send.h"

#include <cstdio>
#include <memory>
#include <new>

#include "foundation/base64.h"
#include "netlib/stream_io.h"

namespace {

// A multiple of the 60 bytes that fill one 80-character line, so that the
// lines of consecutive blocks join into one encoding of the whole file.
constexpr int kFileBlock = 24000;
constexpr int kTextBlock = 48000;
constexpr int kLineLength = 80;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

#if defined(_WIN32)
// Not inherited by programs that another thread starts meanwhile.
constexpr const char* kReadMode = "rbN";
#else
constexpr const char* kReadMode = "rb";
#endif

}  // namespace

int32_t SendFileBase64(NET_STREAM* stream, const char* path) {
    if (path == nullptr) return -2;
    std::unique_ptr<FILE, FileCloser> file(fopen(path, kReadMode));
    if (!file) return -2;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kFileBlock]);
    std::unique_ptr<char[]> text(new (std::nothrow) char[kTextBlock]);
    if (!block || !text) return 14;
    for (;;) {
        size_t got = fread(block.get(), 1, kFileBlock, file.get());
        if (got == 0) return 0;
        Base64Encode(block.get(), static_cast<int>(got), text.get(), kTextBlock, kLineLength, 0);
        int32_t code = SendText(stream, text.get());
        if (code != 0) return code;
    }
}
