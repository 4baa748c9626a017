// A stop of many workers at once. Each worker is asked to stop as its
// object is killed, and only then are they all waited for, together, with
// one bound: a stop then costs that bound once, not once per stuck worker.
// What still runs once the bound has passed is given up, as each worker's
// class decides (let go, or as the last resort ended by force).
//
// The engine knows the workers only through STOPPING_WORKER: the classes
// that run workers join the batch that the stop opened, or wait by
// themselves when no stop is under way.
#pragma once

#include <cstdint>

// How long a stop waits, in all, for its workers to end by themselves.
constexpr uint32_t kStopBoundMs = 2000;

class STOPPING_WORKER {
public:
    // Waits at most milliseconds for the worker to end or to be let go;
    // true when it did.
    virtual bool AwaitEnd(uint32_t milliseconds) = 0;
    // Once for every worker that joined: ended tells whether AwaitEnd saw
    // its end; a worker not ended is to be given up now.
    virtual void AfterStop(bool ended) = 0;

protected:
    ~STOPPING_WORKER() = default;

private:
    friend class STOP_BATCH;
    STOPPING_WORKER* nextInBatch_ = nullptr;
    bool ended_ = false;
};

class STOP_BATCH {
public:
    // Milliseconds of a steady clock; tests pass their own.
    using MILLISECOND_CLOCK = uint64_t (*)();

    // Becomes the calling thread's current batch until it is finished.
    explicit STOP_BATCH(uint32_t boundMs = kStopBoundMs, MILLISECOND_CLOCK clock = nullptr);
    // Finishes the batch when that was not done yet.
    ~STOP_BATCH();
    STOP_BATCH(const STOP_BATCH&) = delete;
    STOP_BATCH& operator=(const STOP_BATCH&) = delete;

    // The batch of the stop under way on the calling thread; null when none.
    static STOP_BATCH* Current();

    // The worker has been asked to stop; it is waited for in Finish. It
    // must stay in place until then.
    void Join(STOPPING_WORKER* worker);
    // Waits for every worker that joined, all of them within the one bound
    // counted from here, then calls AfterStop for each in the order they
    // joined. Later joins start a new round.
    void Finish();

private:
    uint32_t boundMs_;
    MILLISECOND_CLOCK clock_;
    STOPPING_WORKER* first_ = nullptr;
    STOPPING_WORKER* last_ = nullptr;
    STOP_BATCH* previous_;
    bool current_ = true;
};
