#include "actions/threaded_action.h"

#include <windows.h>

#include "engine/run_context.h"
#include "engine/service_wake.h"
#include "foundation/programs.h"

namespace {

std::atomic<bool> g_failStarts{false};

}  // namespace

class WORKER_LAUNCH {
public:
    static DWORD WINAPI Main(void* argument) {
        THREADED_ACTION* action = static_cast<THREADED_ACTION*>(argument);
        int state = action->RunWorker();
        if (state == THREADED_ACTION::kWorkerLetGo) return 0;
        // A stopped run's end belongs to Kill, which waits for this thread.
        if (action->StopRequested()) return 0;
        action->runState_.store(state, std::memory_order_release);
        WakeServiceLoop();
        return 0;
    }
};

void FailWorkerStartsForTesting(bool fail) { g_failStarts.store(fail); }

THREADED_ACTION::THREADED_ACTION(OBJECT_OWNER* owner) : ACTION(owner) {
    // A busy worker answers the start test itself; later runs wait their turn.
    SetRunsOneAtATime();
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

THREADED_ACTION::~THREADED_ACTION() {
    if (workerThread_ != nullptr) CloseThreadHandle(static_cast<HANDLE>(workerThread_));
    if (stopEvent_ != nullptr) CloseHandle(static_cast<HANDLE>(stopEvent_));
}

int THREADED_ACTION::Reset() {
    OBJECT::Reset();
    runState_.store(PollEnd, std::memory_order_release);
    return 0;
}

void THREADED_ACTION::Execute(RUN_CONTEXT* context) {
    runState_.store(PollBusy, std::memory_order_release);
    OBJECT::Execute(context);
    if (workerThread_ != nullptr) {
        CloseThreadHandle(static_cast<HANDLE>(workerThread_));
        workerThread_ = nullptr;
    }
    if (stopEvent_ == nullptr) stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent_ == nullptr) {
        EndRunWithoutWorker(context);
        return;
    }
    stopRequested_.store(false, std::memory_order_release);
    ResetEvent(static_cast<HANDLE>(stopEvent_));
    HANDLE thread = g_failStarts.load() ? nullptr : StartThread(&WORKER_LAUNCH::Main, this);
    if (thread == nullptr) {
        EndRunWithoutWorker(context);
        return;
    }
    workerThread_ = thread;
}

// Without a worker nothing would ever store the end: the run would stay
// busy, and every later run of the object would wait behind it.
void THREADED_ACTION::EndRunWithoutWorker(RUN_CONTEXT* context) {
    ReportRun(3, "ThreadStartFailed", context);
    if (context != nullptr) context->SetResultCode(ResultError);
    runState_.store(PollEnd, std::memory_order_release);
}

void THREADED_ACTION::Kill() {
    ReportRun(4, "ThreadKilled", CurrentRunContext());
    EndWorker();
}

void THREADED_ACTION::EndWorker() {
    if (runState_.load(std::memory_order_acquire) == PollBusy && workerThread_ != nullptr) StopWorker();
    runState_.store(PollEnd, std::memory_order_release);
}

void THREADED_ACTION::LetWorkerGo() { runState_.store(PollEnd, std::memory_order_release); }

void THREADED_ACTION::StopWorker() {
    HANDLE thread = static_cast<HANDLE>(workerThread_);
    stopRequested_.store(true, std::memory_order_release);
    SetEvent(static_cast<HANDLE>(stopEvent_));
    InterruptWorker();
    if (WaitForSingleObject(thread, kStopWaitMs) == WAIT_OBJECT_0) return;
    KillThread(thread, -1);
    // Termination completes asynchronously; the object may go right after.
    WaitForSingleObject(thread, kStopWaitMs);
    AbandonProtocolFile();
}

int THREADED_ACTION::Poll() { return runState_.load(std::memory_order_acquire); }

bool THREADED_ACTION::PauseUnlessStopped(uint32_t ms) {
    // A worker runs only with the event made, so it is there to wait on.
    if (StopRequested()) return true;
    return WaitForSingleObject(static_cast<HANDLE>(stopEvent_), ms) == WAIT_OBJECT_0 || StopRequested();
}
