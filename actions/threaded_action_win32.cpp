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
        // Taken while the object is surely there: a worker let go still
        // needs its tie, and the object may be gone by then.
        WORKER_TIE* tie = action->tie_;
        int state = action->RunWorker();
        tie->Release();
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
    if (tie_ != nullptr) tie_->Release();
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
    // A worker let go may still hold the last run's tie: each run has its own.
    if (tie_ != nullptr) tie_->Release();
    tie_ = WORKER_TIE::Create();
    if (tie_ == nullptr) {
        EndRunWithoutWorker(context);
        return;
    }
    stopRequested_.store(false, std::memory_order_release);
    ResetEvent(static_cast<HANDLE>(stopEvent_));
    // The worker's reference, released as its thread ends.
    tie_->AddRef();
    HANDLE thread = g_failStarts.load() ? nullptr : StartThread(&WORKER_LAUNCH::Main, this);
    if (thread == nullptr) {
        tie_->Release();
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
    if (runState_.load(std::memory_order_acquire) == PollBusy && workerThread_ != nullptr) {
        StopWorker();
    } else {
        AfterWorkerStopped();
    }
    runState_.store(PollEnd, std::memory_order_release);
}

void THREADED_ACTION::LetWorkerGo() { runState_.store(PollEnd, std::memory_order_release); }

// Asks the worker to stop and, unless it is out in a call that the stop
// cannot end (it is let go then), waits for it: with the stop under way, so
// that every worker is asked before any is waited for, or alone.
void THREADED_ACTION::StopWorker() {
    stopRequested_.store(true, std::memory_order_release);
    tie_->AskStop();
    SetEvent(static_cast<HANDLE>(stopEvent_));
    InterruptWorker();
    if (tie_->LetGo()) {
        AfterWorkerStopped();
        return;
    }
    STOP_BATCH* batch = STOP_BATCH::Current();
    if (batch != nullptr) {
        batch->Join(this);
        return;
    }
    STOP_BATCH alone(kStopWaitMs);
    alone.Join(this);
}

// In short slices: a worker that steps out into a call that the stop cannot
// end is let go then, rather than waited for to the end of the bound.
bool THREADED_ACTION::AwaitEnd(uint32_t milliseconds) {
    constexpr uint32_t kSliceMs = 20;
    HANDLE thread = static_cast<HANDLE>(workerThread_);
    for (;;) {
        const uint32_t slice = milliseconds < kSliceMs ? milliseconds : kSliceMs;
        if (WaitForSingleObject(thread, slice) == WAIT_OBJECT_0) return true;
        if (tie_->LetGo()) return true;
        if (milliseconds <= slice) return false;
        milliseconds -= slice;
    }
}

void THREADED_ACTION::AfterStop(bool ended) {
    // The last resort, once the shared bound has passed. A worker that has
    // stepped out since is let go instead.
    if (!ended && !tie_->LetGo()) {
        HANDLE thread = static_cast<HANDLE>(workerThread_);
        KillThread(thread, -1);
        // Termination completes asynchronously; the object may go right after.
        WaitForSingleObject(thread, kStopWaitMs);
        AbandonProtocolFile();
    }
    AfterWorkerStopped();
}

int THREADED_ACTION::Poll() { return runState_.load(std::memory_order_acquire); }

bool THREADED_ACTION::PauseUnlessStopped(uint32_t ms) {
    // A worker runs only with the event made, so it is there to wait on.
    if (StopRequested()) return true;
    return WaitForSingleObject(static_cast<HANDLE>(stopEvent_), ms) == WAIT_OBJECT_0 || StopRequested();
}
