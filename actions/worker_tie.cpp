#include "actions/worker_tie.h"

#include <new>

WORKER_TIE* WORKER_TIE::Create() { return new (std::nothrow) WORKER_TIE(); }

void WORKER_TIE::AddRef() { references_.fetch_add(1); }

void WORKER_TIE::Release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

void WORKER_TIE::StepOut() {
    int expected = Inside;
    place_.compare_exchange_strong(expected, Outside);
}

bool WORKER_TIE::StepIn() {
    int expected = Outside;
    if (place_.compare_exchange_strong(expected, Inside)) return true;
    return expected == Inside;
}

bool WORKER_TIE::LetGo() {
    int expected = Outside;
    if (place_.compare_exchange_strong(expected, LetGoOf)) return true;
    return expected == LetGoOf;
}
