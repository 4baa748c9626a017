// The checks of a wait: they read file sizes and the catalogue's unit
// names, which the Windows tree provides.
#include "actions/wait.h"
#include "engine/keywords.h"
#include "engine/run_context.h"
#include "engine/time_units.h"
#include "foundation/clock.h"
#include "foundation/files.h"
#include "foundation/strings.h"

namespace {

constexpr int kNameCapacity = 100;

}  // namespace

int ACTION_WAIT::Poll() {
    if (state_ == PollEnd) return PollEnd;
    DATE_TIME now;
    GetLocalNow(&now);
    // The deadline is checked before the condition, so a file first seen after it still gives
    // ResultTimeout. The comparison is strict: at the deadline itself the condition gets one more
    // look, which lets a Time of 0 succeed.
    if (CompareDateTimes(&deadline_, &now) < 0)
        return EndWait(mode_ == WaitFixTime ? ResultOk : ResultTimeout);
    if (mode_ == WaitFileExist) return PollFile(now);
    if (mode_ == WaitDirExist) return DirectoryExists(directory_) != 0 ? EndWait(ResultOk) : PollBusy;
    return PollBusy;
}

// A file that vanishes during a watch leaves the watch as it is; it goes
// on when the file is back.
int ACTION_WAIT::PollFile(const DATE_TIME& now) {
    if (PathExists(file_) == 0) return PollBusy;
    if (fileSizeActive_ == 0) return EndWait(ResultOk);
    const int32_t size = FileSizeOf(file_);
    // The first sight of the file only records its size and the end of the watch. Seen at second 2
    // with a watch of 20 seconds, it can end the wait from second 22 on.
    if (watching_ == 0) {
        watchDeadline_ = now;
        AddTimeUnits(&watchDeadline_, fileSizeUnit_, fileSizeTime_);
        lastSize_ = size;
        watching_ = 1;
        return PollBusy;
    }
    // Only the watch is dropped here; the next poll records the new size. A change seen at second
    // 17 and a poll at 18 give a watch that ends at 38, not 37.
    if (size != lastSize_) {
        watching_ = 0;
        return PollBusy;
    }
    // Unlike the wait's own deadline, the watch is over at its deadline, not just past it.
    if (CompareDateTimes(&watchDeadline_, &now) > 0) return PollBusy;
    watching_ = 0;
    return EndWait(ResultOk);
}

// The one way a wait ends by itself. Variables are cleared before the outputs are written, or the
// outputs would be lost too. state_ changes even without a run context, so the end is reported to
// a run only once.
int ACTION_WAIT::EndWait(int32_t result) {
    RUN_CONTEXT* context = CurrentRunContext();
    if (context != nullptr) {
        if (ClearVarsFlag() != 0) context->ClearVariables();
        if (CreateVarsFlag() != 0) WriteOutputs(context);
        context->SetResultCode(result);
    }
    state_ = PollEnd;
    return PollEnd;
}

void ACTION_WAIT::WriteOutputs(RUN_CONTEXT* context) {
    char name[kNameCapacity];
    context->SetOutputLong(Qualifier(), "Time", time_);
    TimeUnitText(unit_, name, sizeof name);
    context->SetOutputText(Qualifier(), "Unit", name);
    EnumNameByValue(mode_, WaitModeTable, WaitModeTableCount, name, sizeof name);
    context->SetOutputText(Qualifier(), "Mode", name);
    if (mode_ == WaitFileExist) {
        // The path is null when the attribute was never set; the output then exists with an empty
        // text.
        context->SetOutputText(Qualifier(), "File", file_ != nullptr ? file_ : "");
        context->SetOutputLong(Qualifier(), "WatchTime", fileSizeTime_);
        TimeUnitText(fileSizeUnit_, name, sizeof name);
        context->SetOutputText(Qualifier(), "WatchUnit", name);
    }
    if (mode_ == WaitDirExist)
        context->SetOutputText(Qualifier(), "Folder", directory_ != nullptr ? directory_ : "");
}
