#include "actions/odbc_cancel.h"

#include <windows.h>

#include <sql.h>

#include <new>

#include "foundation/programs.h"

ODBC_CANCEL* ODBC_CANCEL::Create() { return new (std::nothrow) ODBC_CANCEL(); }

void ODBC_CANCEL::AddRef() { references_.fetch_add(1); }

void ODBC_CANCEL::Release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

void ODBC_CANCEL::Publish(void* statement) {
    std::lock_guard<std::mutex> hold(lock_);
    statement_ = statement;
}

// Cancelling is the one call ODBC allows on a statement from another
// thread while the worker is inside any call on it.
struct ODBC_CANCEL_THREAD {
    static DWORD WINAPI Main(void* argument) {
        ODBC_CANCEL* cancel = static_cast<ODBC_CANCEL*>(argument);
        {
            std::lock_guard<std::mutex> hold(cancel->lock_);
            if (cancel->statement_ != nullptr) SQLCancel(cancel->statement_);
        }
        cancel->Release();
        return 0;
    }
};

void ODBC_CANCEL::CancelSoon() {
    AddRef();
    HANDLE thread = StartThread(&ODBC_CANCEL_THREAD::Main, this);
    if (thread == nullptr) {
        // Without a thread of its own no cancel goes out: the stop would
        // otherwise wait on the driver.
        Release();
        return;
    }
    CloseThreadHandle(thread);
}
