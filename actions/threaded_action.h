// The family of actions whose run happens on a worker thread of its own, so
// that the service thread keeps ticking every task pool while a copy or a
// request takes its time.
//
// RunState is the only thing the worker and the engine share besides the
// run context: the worker writes its outputs and result code into the
// context and then, as its very last access to the object, stores its final
// RunState with release ordering; Poll loads it with acquire ordering, so
// the engine sees the context complete once it sees the end.
//
// Kill asks the worker to stop and waits a bounded time for it: within a
// pool's or the service's stop it joins the stop batch (engine/stop_batch.h),
// so every worker is asked before any is waited for and all share one bound.
// A worker checks StopRequested between its steps and waits only through
// PauseUnlessStopped or waits that see the stop, so it normally ends on its
// own. One inside a call that the stop cannot end steps out of the object
// (WorkerTie) and is let go. Ending the thread by force is the last resort,
// after the bound, because a thread ended inside the heap, the runtime or a
// lock leaves that lock held for the rest of the process.
#pragma once

#include <atomic>
#include <cstdint>

#include "actions/action.h"
#include "actions/worker_tie.h"
#include "engine/stop_batch.h"

class THREADED_ACTION : public ACTION, private STOPPING_WORKER {
public:
    explicit THREADED_ACTION(OBJECT_OWNER* owner);
    ~THREADED_ACTION() override;

    // Forgets the run context; RunState becomes PollEnd.
    int Reset() override;
    // Starts the worker; a worker that cannot be started ends the run at
    // once with the result code Error.
    void Execute(RUN_CONTEXT* context) override;
    // Reports ThreadKilled, busy or idle, and ends a running worker, whose
    // results are lost. After Kill the worker touches nothing any more.
    void Kill() override;
    int Poll() override;

    // How long Kill waits for a worker to end by itself.
    static constexpr uint32_t kStopWaitMs = kStopBoundMs;

    // What RunWorker answers when it has been let go of the object (see
    // LetWorkerGo and WorkerTie): nothing of the object is touched after it
    // returns.
    static constexpr int kWorkerLetGo = -1;

protected:
    // The work of one run, on the worker thread; answers the final RunState.
    // Once StopRequested holds it must return soon and leave the context,
    // its reports and the file system alone.
    virtual int RunWorker() = 0;

    // Kill without its report, for a class whose Kill reports otherwise.
    void EndWorker();
    // Ends the run without waiting for the worker, for a worker that has
    // promised to touch nothing of the object, its context or its reports
    // any more and to answer kWorkerLetGo. The object may go right after.
    void LetWorkerGo();

    // Called on the service thread once the stop has been asked for, before
    // Kill waits: a worker blocked in a call that the stop event cannot end
    // (a driver waiting on its server) is given its own way out here. It
    // must return at once, whatever the worker is doing.
    virtual void InterruptWorker() {}
    // Called on the service thread once the worker of a stopped run has
    // ended, been let go or been given up: what the worker filled may go.
    virtual void AfterWorkerStopped() {}

    // The run's tie, for the worker to take at its start (the worker's own
    // reference is held until its thread ends): around a call that the stop
    // cannot end it steps out, and answers kWorkerLetGo when StepIn fails.
    WORKER_TIE* WorkerTie() const { return tie_; }

    // RunState as the worker last stored it (acquire).
    int WorkerState() const { return runState_.load(std::memory_order_acquire); }

    bool StopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
    // The event Kill sets, for a worker's own waits on the system (a
    // started program, a service) to end with.
    void* StopEvent() const { return stopEvent_; }
    // Sleeps ms milliseconds, less when Kill asks the worker to stop; true
    // when it did.
    bool PauseUnlessStopped(uint32_t ms);

private:
    friend class WORKER_LAUNCH;
    void EndRunWithoutWorker(RUN_CONTEXT* context);
    void StopWorker();
    // The stop batch's side.
    bool AwaitEnd(uint32_t milliseconds) override;
    void AfterStop(bool ended) override;

    std::atomic<int> runState_{PollEnd};
    std::atomic<bool> stopRequested_{false};
    void* workerThread_ = nullptr;
    void* stopEvent_ = nullptr;
    WORKER_TIE* tie_ = nullptr;
};

// Makes every following worker start fail (true) or work again (false).
void FailWorkerStartsForTesting(bool fail);
