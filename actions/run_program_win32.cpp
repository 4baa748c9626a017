#include "actions/run_program.h"

#include "engine/run_context.h"
#include "foundation/programs.h"
#include "foundation/strings.h"

// The texts go to the program as they are stored: what the task pool says
// is what runs, and no variable value can change the command.
int ACTION_RUN::RunWorker() {
    ReportRun(4, "ThreadStart", CurrentRunContext());
    // A blank working directory is none: the program starts in ours.
    const char* directory = IsBlank(workPath_) ? nullptr : workPath_;
    const int32_t code = RunProcess(application_, parameters_, directory, prio_, mode_ == RunModeWait ? 1 : 0,
                                    static_cast<HANDLE>(StopEvent()));
    if (StopRequested()) return PollEnd;
    RUN_CONTEXT* context = CurrentRunContext();
    if (StoreRunResult(context, code < 0 ? ResultError : ResultOk)) context->SetOutputLong(Qualifier(), "ExitCode", code);
    ReportRun(4, "ThreadEnd", CurrentRunContext());
    return PollEnd;
}
