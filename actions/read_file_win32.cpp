#include <share.h>

#include "actions/read_file.h"
#include "engine/run_context.h"
#include "foundation/errno_key.h"
#include "foundation/files.h"
#include "foundation/strings.h"

namespace {

constexpr int kPathCapacity = 512;
constexpr int kLevelLogicalError = 3;

}  // namespace

void ACTION_READ_FILE::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    CloseFile();
    state_ = Finished;
    RUN_CONTEXT empty;
    RUN_CONTEXT* source = context != nullptr ? context : &empty;

    // A path that does not fit is refused rather than cut: the cut path
    // could name another file.
    char path[kPathCapacity] = "";
    VALUE_ORIGIN pathOrigin = OriginTaskPool;
    int expanded = ExpandPath(this, source, file_, path, sizeof path, &pathOrigin);
    if (expanded != 0) path[0] = '\0';
    if (context != nullptr) {
        if (ClearVarsFlag() != 0) context->ClearVariables();
        if (CreateVarsFlag() != 0) context->SetOutputText(Qualifier(), "FileName", path, pathOrigin);
    }
    if (expanded == -3) {
        Fail(context, "PathTooLong", file_);
        return;
    }
    if (expanded == kPathRefused) {
        Fail(context, nullptr, file_);
        return;
    }
    if (IsBlank(path)) {
        Fail(context, "FileNameEmpty", path);
        return;
    }
    if (PathExists(path) == 0) {
        Fail(context, "ErrnoFileExistsNot", path);
        return;
    }
    if (mode_ < ReadEntire || mode_ > ReadLineRange) {
        ReportRun(kLevelLogicalError, "ReadFileBadMode", context);
        if (context != nullptr) context->SetResultCode(ResultError);
        return;
    }
    FILE* file = OpenFileNoInherit(path, "rb", _SH_DENYNO);
    if (file == nullptr) {
        Fail(context, ErrnoKeyName(), path);
        return;
    }
    switch (mode_) {
    case ReadEntire: ReadEntireFile(context, file, path); return;
    case ReadFirstLine: ReadFirstLineOf(context, file); return;
    case ReadLastLine: ReadLastLineOf(context, file, path); return;
    default: OpenLineRange(context, file); return;
    }
}
