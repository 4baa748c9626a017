#include "foundation/errno_key.h"

#include <cerrno>

// By symbolic names: the numbers differ between runtimes (EDEADLK is 36 on
// one and 35 on the other).
const char* ErrnoKeyName() {
    switch (errno) {
    case ENOENT: return "FileExistsNot";
    case E2BIG: return "ArgsToBig";
    case ENOEXEC: return "NoExecutable";
    case EBADF: return "BadFileNr";
    case ECHILD: return "ChildProcessFailed";
    case EAGAIN: return "ExecuteProcess";
    case ENOMEM: return "AllocMemory";
    case EACCES: return "FileShare";
    case EEXIST: return "FileExists";
    case EXDEV: return "CrossDeviceLink";
    case EINVAL: return "InvalidArg";
    case EMFILE: return "FileHandleOvl";
    case ENOSPC: return "NoSpaceOnDevice";
    case EDOM: return "BadMathArg";
    case ERANGE: return "BadRange";
    case EDEADLK: return "ResourceDeadlock";
    default: return "AuxError";
    }
}
