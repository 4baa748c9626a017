/*
 * Runs ErrnoKeyName over the errno values it has a case for, and over 0 and EPIPE, which must fall
 * through to the default key.
 */
#include "foundation/errno_key.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrnoKeyName, MapsBySymbolicName) {
    struct Case {
        int value;
        const char* key;
    } cases[] = {
        {ENOENT, "FileExistsNot"}, {E2BIG, "ArgsToBig"},       {ENOEXEC, "NoExecutable"},
        {EBADF, "BadFileNr"},      {ECHILD, "ChildProcessFailed"}, {EAGAIN, "ExecuteProcess"},
        {ENOMEM, "AllocMemory"},   {EACCES, "FileShare"},      {EEXIST, "FileExists"},
        {EXDEV, "CrossDeviceLink"}, {EINVAL, "InvalidArg"},    {EMFILE, "FileHandleOvl"},
        {ENOSPC, "NoSpaceOnDevice"}, {EDOM, "BadMathArg"},     {ERANGE, "BadRange"},
        {EDEADLK, "ResourceDeadlock"}, {0, "AuxError"},        {EPIPE, "AuxError"},
    };
    for (const Case& c : cases) {
        // The function takes its input from errno, so nothing that could change errno may come
        // between this line and the call.
        errno = c.value;
        EXPECT_STREQ(ErrnoKeyName(), c.key) << c.value;
    }
}

}  // namespace
