#include <windows.h>

#include "actions/write_log.h"
#include "engine/report_media.h"
#include "engine/run_context.h"
#include "engine/service_names.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"
#include "foundation/event_log.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

constexpr int kTextCapacity = 4000;
constexpr int kPathCapacity = 512;
constexpr int kLineCapacity = 2000;

// The service's own log is appended to by every report of every thread,
// each under the log mutex; a line of ours must wait its turn the same way,
// or it fails while a report holds the file. An abandoned mutex (its owner
// died holding it) is owned all the same.
class LOG_MUTEX_HOLD {
public:
    explicit LOG_MUTEX_HOLD(bool take) {
        if (!take) return;
        mutex_ = CreateMutexA(nullptr, FALSE, kLogMutexName);
        if (mutex_ == nullptr) return;
        DWORD got = WaitForSingleObject(mutex_, INFINITE);
        owned_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    }
    ~LOG_MUTEX_HOLD() {
        if (owned_) ReleaseMutex(mutex_);
        if (mutex_ != nullptr) CloseHandle(mutex_);
    }
    LOG_MUTEX_HOLD(const LOG_MUTEX_HOLD&) = delete;
    LOG_MUTEX_HOLD& operator=(const LOG_MUTEX_HOLD&) = delete;

private:
    HANDLE mutex_ = nullptr;
    bool owned_ = false;
};

bool FullPath(const char* path, char* out, int capacity) {
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(capacity), out, nullptr);
    return length != 0 && length < static_cast<DWORD>(capacity);
}

bool IsServiceLog(const char* path) {
    char own[kPathCapacity];
    GetLogFileName(own, sizeof own);
    char a[kPathCapacity];
    char b[kPathCapacity];
    return FullPath(path, a, sizeof a) && FullPath(own, b, sizeof b) && CompareNoCase(a, b) == 0;
}

}  // namespace

void ACTION_WRITE_LOG::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    RUN_CONTEXT empty;
    RUN_CONTEXT* source = context != nullptr ? context : &empty;

    // A text that cannot be expanded is written as it stands.
    char text[kTextCapacity];
    char* expanded = source->ExpandVariables(text_);
    CopyBounded(text, expanded != nullptr ? expanded : text_, sizeof text);
    ReleaseString(expanded);
    char path[kPathCapacity];
    CopyBounded(path, file_, sizeof path);
    VALUE_ORIGIN pathOrigin = OriginTaskPool;
    int pathResult = ExpandPath(this, source, file_, path, sizeof path, &pathOrigin);

    if (context != nullptr) {
        if (ClearVarsFlag() != 0) context->ClearVariables();
        if (CreateVarsFlag() != 0) {
            char destName[16];
            WriteLogDestName(dest_, destName, sizeof destName);
            context->SetOutputText(Qualifier(), "LogFile", path, pathOrigin);
            context->SetOutputText(Qualifier(), "LogDest", destName);
        }
    }
    int32_t result = ResultError;
    if (dest_ == WriteLogToFile) {
        if (pathResult == -3) ReportRun(3, "PathTooLong", context, file_);
        // Any failed expansion would leave references or a cut path to write to.
        if (pathResult == 0) result = AppendToFile(path, text);
    } else if (dest_ == WriteLogToAppLog) {
        result = WriteToAppLog(text);
    }
    if (context != nullptr) context->SetResultCode(result);
}

int32_t ACTION_WRITE_LOG::AppendToFile(const char* path, char* text) {
    char directory[kPathCapacity];
    CopyBounded(directory, path, sizeof directory);
    CutLastComponent(directory);
    CreateDirectoryPath(directory, 0, 0);

    // One entry is one line: a line break inside would start a line that
    // has no date.
    ReplaceChar(text, '\r', ' ');
    ReplaceChar(text, '\n', ' ');
    DATE_TIME now;
    GetLocalNow(&now);
    char line[kLineCapacity];
    FormatBounded(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d %s", now.year, now.month, now.day,
                  now.hour, now.minute, now.second, text);
    const char* failure = nullptr;
    {
        LOG_MUTEX_HOLD hold(IsServiceLog(path));
        failure = AppendLineToFile(path, line);
    }
    if (failure != nullptr) {
        ReportRun(3, failure, CurrentRunContext(), path);
        return ResultError;
    }
    ReportRun(4, "LogFileAppended", CurrentRunContext(), path);
    return ResultOk;
}

int32_t ACTION_WRITE_LOG::WriteToAppLog(const char* text) {
    if (WriteEventLog(text, class_) != 0) {
        ReportRun(3, "AppLogAppendFailed", CurrentRunContext());
        return ResultError;
    }
    ReportRun(4, "AppLogAppended", CurrentRunContext());
    return ResultOk;
}
