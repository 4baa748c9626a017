// What a threaded action's worker and its stop share about one run, kept
// apart from the object and held by both: whether the stop was asked for,
// and who has the last word on the run while the worker is inside a call
// that the stop cannot end (a driver's connect, a name lookup, a request of
// the network library). While the worker is out in such a call the stop may
// let it go: the object and its run then end at once, and the worker, once
// back, owns what it holds, touches nothing of the object, its context or
// its reports, and ends by itself. The tie outlives the object for it.
#pragma once

#include <atomic>

class WORKER_TIE {
public:
    // One reference, the caller's; null when out of memory.
    static WORKER_TIE* Create();
    void AddRef();
    void Release();

    // The stop, before it decides whether to wait for the worker.
    void AskStop() { stopAsked_.store(true); }
    // Safe to ask at any time, also once let go.
    bool StopAsked() const { return stopAsked_.load(); }

    // The worker, before such a call: everything the call uses must be the
    // worker's own from here (copied, not the object's).
    void StepOut();
    // The worker, back from the call: false when the stop let it go
    // meanwhile, and the object may be gone.
    bool StepIn();
    // The stop: true when the worker is out (and is now let go) or was let
    // go before; false while it works with the object.
    bool LetGo();

private:
    WORKER_TIE() = default;
    enum { Inside, Outside, LetGoOf };
    std::atomic<int> references_{1};
    std::atomic<int> place_{Inside};
    std::atomic<bool> stopAsked_{false};
};
