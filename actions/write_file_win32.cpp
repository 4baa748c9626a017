#include <io.h>
#include <share.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "actions/write_file.h"
#include "engine/run_context.h"
#include "foundation/errno_key.h"
#include "foundation/files.h"
#include "foundation/strings.h"

namespace {

constexpr int kPathCapacity = 512;

// The key of a failed write or close; a failure that left no error number
// still is one.
const char* WriteErrorKey() { return errno != 0 ? ErrnoKeyName() : "FileWrite"; }

// -1 when the size is unknown or past what the output holds.
int32_t SizeOfOpenFile(FILE* file) {
    const __int64 size = _filelengthi64(_fileno(file));
    if (size < 0 || size > INT32_MAX) return -1;
    return static_cast<int32_t>(size);
}

struct EXPANDED_BYTES {
    unsigned char* bytes = nullptr;
    int32_t count = 0;
    ~EXPANDED_BYTES() { ReleaseString(reinterpret_cast<char*>(bytes)); }
};

}  // namespace

void ACTION_WRITE_FILE::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    RUN_CONTEXT empty;
    RUN_CONTEXT* source = context != nullptr ? context : &empty;

    char path[kPathCapacity] = "";
    VALUE_ORIGIN pathOrigin = OriginTaskPool;
    int expanded = ExpandPath(this, source, file_, path, sizeof path, &pathOrigin);
    if (expanded == -3) {
        Fail(context, "PathTooLong", file_);
        return;
    }
    if (expanded == kPathRefused) {
        if (context != nullptr) context->SetResultCode(ResultError);
        return;
    }
    if (expanded != 0) path[0] = '\0';
    if (IsBlank(path)) {
        Fail(context, "FileNameEmpty", "");
        return;
    }
    // The text is made before the file is opened: a text that cannot be made
    // must leave the old file as it was.
    EXPANDED_BYTES text;
    text.bytes = source->ExpandBinary(text_, &text.count);
    if (text.bytes == nullptr) {
        Fail(context, "TextNotExpanded", path);
        return;
    }
    FILE* file = OpenFileNoInherit(path, mode_ == WriteFileAppend ? "ab" : "wb", _SH_DENYNO);
    if (file == nullptr) {
        Fail(context, ErrnoKeyName(), path);
        return;
    }
    errno = 0;
    const size_t count = static_cast<size_t>(text.count);
    const char* failure = nullptr;
    if (count > 0 && fwrite(text.bytes, 1, count, file) != count) failure = WriteErrorKey();
    // The size comes from the handle that wrote, once the bytes have left the
    // stream's buffer: asking the file by its name again costs an open.
    if (failure == nullptr && fflush(file) != 0) failure = WriteErrorKey();
    const int32_t size = failure == nullptr ? SizeOfOpenFile(file) : -1;
    if (fclose(file) != 0 && failure == nullptr) failure = WriteErrorKey();
    if (failure != nullptr) {
        Fail(context, failure, path);
        return;
    }
    if (!StoreRunResult(context, ResultOk)) return;
    context->SetOutputText(Qualifier(), "FileName", path, pathOrigin);
    context->SetOutputLong(Qualifier(), "FileSize", size);
}

void ACTION_WRITE_FILE::Fail(RUN_CONTEXT* context, const char* key, const char* path) {
    ReportRun(3, key, context, path);
    if (context != nullptr) context->SetResultCode(ResultError);
}
