// Restarting the machine. Both steps go through a seam, so that tests reach
// the privilege step without ever restarting anything.
#pragma once

#include <windows.h>

#include <cstdint>

struct RESTART_SEAM {
    // Same contract as AdjustTokenPrivileges (the last error tells whether
    // every privilege was granted).
    BOOL(WINAPI* adjustPrivileges)(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                   DWORD length, PTOKEN_PRIVILEGES previous, PDWORD returnLength);
    // Restarts the local machine at once; nonzero when initiated.
    BOOL (*restart)();
};

// Null restores the real calls.
void SetRestartSeam(const RESTART_SEAM* seam);

// 1 restart initiated, 0 refused (or the token could not be opened), else
// the error of the privilege adjustment (1300 without the privilege).
int32_t RebootSystem();
