// The message key of a failed file access, from the runtime's error number.
#pragma once

// The key for the calling thread's current errno; call it on the thread
// whose file operation failed, before any other file operation there.
const char* ErrnoKeyName();
