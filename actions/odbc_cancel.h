// The statement an ODBC worker runs, published for a cancel from the
// service thread's stop. SQLCancel can itself wait on the server (a frozen
// one answers nothing), so each cancel runs on a short-lived thread of its
// own; the record is shared by the object, its worker and those threads, so
// that each may end or go before the others. Its lock keeps the worker from
// freeing the statement while a cancel is inside the driver with it.
#pragma once

#include <atomic>
#include <mutex>

class ODBC_CANCEL {
public:
    // One reference, the caller's; null when out of memory.
    static ODBC_CANCEL* Create();
    void AddRef();
    void Release();

    // The worker: the statement it now executes or fetches from, or null
    // before it frees it (which waits for a cancel under way).
    void Publish(void* statement);
    // Starts SQLCancel of the published statement, if any, on a thread of
    // its own, and returns at once.
    void CancelSoon();

private:
    ODBC_CANCEL() = default;
    friend struct ODBC_CANCEL_THREAD;
    std::atomic<int> references_{1};
    std::mutex lock_;
    void* statement_ = nullptr;
};
