/*
 * Enables the shutdown privilege in the process's own token, then asks Windows to restart; the
 * restart is not reached unless the adjustment left no error behind.
 */
#include "foundation/restart.h"

namespace {

BOOL RestartNow() {
    // No message and no delay; open applications are closed by force and the machine starts again.
    return InitiateSystemShutdownExA(nullptr, nullptr, 0, TRUE, TRUE,
                                     SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED);
}

const RESTART_SEAM kRealRestart = {&AdjustTokenPrivileges, &RestartNow};
const RESTART_SEAM* g_seam = &kRealRestart;

class TokenHandle {
public:
    TokenHandle() = default;
    ~TokenHandle() {
        if (h_ != nullptr) CloseHandle(h_);
    }
    TokenHandle(const TokenHandle&) = delete;
    TokenHandle& operator=(const TokenHandle&) = delete;
    HANDLE* out() { return &h_; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_ = nullptr;
};

}  // namespace

// Only the pointer is kept, so a seam must outlive its use.
void SetRestartSeam(const RESTART_SEAM* seam) { g_seam = seam != nullptr ? seam : &kRealRestart; }

int32_t RebootSystem() {
    TokenHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.out())) return 0;
    TOKEN_PRIVILEGES privileges;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        return static_cast<int32_t>(GetLastError());
    }
    // Cleared so that an error left by an earlier call cannot pass for the answer of the
    // adjustment.
    SetLastError(ERROR_SUCCESS);
    // The adjustment answers success also when the privilege was not granted;
    // only the last error tells (1300).
    BOOL adjusted = g_seam->adjustPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    DWORD error = GetLastError();
    // A failure that names no error must still not fall through to the restart.
    if (!adjusted && error == ERROR_SUCCESS) error = ERROR_ACCESS_DENIED;
    if (error != ERROR_SUCCESS) return static_cast<int32_t>(error);
    return g_seam->restart() ? 1 : 0;
}
