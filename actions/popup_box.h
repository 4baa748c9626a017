// What a POPUP worker and Kill share about one shown box: the thread that
// shows it, and who has the last word on the run. The worker holds its own
// reference while the box is up, so Kill can end the run at once, and the
// object can go, while the box is still closing on the worker's thread (a
// window's close can take seconds on some desktops).
#pragma once

#include <atomic>
#include <cstdint>

class POPUP_BOX {
public:
    // One reference, the caller's; null when out of memory.
    static POPUP_BOX* Create();
    void AddRef();
    void Release();

    // The worker, before it shows the box; false when Kill came first.
    bool Enter(uint32_t thread);
    // The worker, once the box has been answered; false when Kill has taken
    // the run meanwhile: the worker must then leave the object alone.
    bool Answer();
    // Kill: no answer counts any more. True when the box was up, so the
    // worker has let go of the object and need not be waited for.
    bool Take();
    uint32_t Thread() const { return thread_.load(); }

private:
    POPUP_BOX() = default;
    enum { Preparing, Showing, Answered, Taken };
    std::atomic<int> references_{1};
    std::atomic<int> phase_{Preparing};
    std::atomic<uint32_t> thread_{0};
};

// Holds a reference for a scope.
class POPUP_BOX_REF {
public:
    explicit POPUP_BOX_REF(POPUP_BOX* box) : box_(box) {
        if (box_ != nullptr) box_->AddRef();
    }
    ~POPUP_BOX_REF() {
        if (box_ != nullptr) box_->Release();
    }
    POPUP_BOX_REF(const POPUP_BOX_REF&) = delete;
    POPUP_BOX_REF& operator=(const POPUP_BOX_REF&) = delete;
    POPUP_BOX* get() const { return box_; }

private:
    POPUP_BOX* box_;
};

// Closes the message box that the thread shows, as if it was cancelled; a
// box that is not up yet closes as soon as it starts.
void CloseBoxOfThread(uint32_t thread);
