/*
 * Settles through one atomic phase whether the worker's answer or Kill ends a run, and deletes the
 * box with its last reference.
 */
#include "actions/popup_box.h"

#include <new>

POPUP_BOX* POPUP_BOX::Create() { return new (std::nothrow) POPUP_BOX(); }

void POPUP_BOX::AddRef() { references_.fetch_add(1); }

void POPUP_BOX::Release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

bool POPUP_BOX::Enter(uint32_t thread) {
    // Stored before the phase changes, so a Take that returns true finds the thread set.
    thread_.store(thread);
    int expected = Preparing;
    return phase_.compare_exchange_strong(expected, Showing);
}

bool POPUP_BOX::Answer() {
    int expected = Showing;
    return phase_.compare_exchange_strong(expected, Answered);
}

bool POPUP_BOX::Take() {
    int phase = phase_.load();
    while (phase == Preparing || phase == Showing) {
        if (phase_.compare_exchange_weak(phase, Taken)) return phase == Showing;
    }
    return false;
}
