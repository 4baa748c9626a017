// Files and directories through the Windows file interface: existence and
// size tests, the directory walk of the file actions, directory creation,
// copy with retries, delete and move, and the log-file helpers. Every file
// opened here is opened non-inheritable, so a started program cannot keep it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/datetime.h"

// Called for each reported entry of WalkDirectory; a nonzero answer stops
// the walk. subdir is relative to root (null for the root's own entries and
// for the root itself); name is null for every directory report. The times
// are UTC and live only during the call.
typedef int (*WALK_CALLBACK)(const char* root, const char* subdir, const char* name,
                             uint32_t sizeHigh, uint32_t sizeLow, uint32_t attributes,
                             const DATE_TIME* created, const DATE_TIME* modified,
                             const DATE_TIME* accessed, void* user);

int PathExists(const char* path);
int DirectoryExists(const char* path);
int32_t FileSizeOf(const char* path);

// 0 walked to the end, 1 stopped (callback, unlistable subdirectory, a path
// too long for its buffer), -1 the root could not be listed. Directories
// that are reparse points (junctions, symbolic links) are reported but never
// entered, so a walk cannot leave its root or loop.
int WalkDirectory(const char* root, const char* subdir, int recurse, int dirMode,
                  WALK_CALLBACK callback, void* user);

// 0 or a Windows error code.
uint32_t CreateDirectoryPath(const char* path, int retries, uint32_t sleepMs);
uint32_t CopyFileWithRetry(const char* source, const char* target, int retries, uint32_t sleepMs);

int RemoveFile(const char* path);            // 0 done, 1 failed
int RemoveEmptyDirectory(const char* path);  // 0 done, 1 failed
int MoveFileTo(const char* source, const char* target);  // 0 done, -1 failed

// Null when the line was written, else the message key of the failure.
const char* AppendLineToFile(const char* path, const char* text);

int ListMatchingFiles(const char* directory, const char* pattern, char separator, char* out,
                      int capacity);

int KeepSecondHalfOfFile(const char* path, int fromLineStart);

// The runtime's fopen with the non-inheritable flag added to mode and the
// share mode of _fsopen (_SH_DENYWR, ...); errno tells a failure.
FILE* OpenFileNoInherit(const char* path, const char* mode, int shareFlag);

// The pause between attempts of the copy and the directory creation; tests
// replace it so that retries cost no wall-clock time. Null restores Sleep.
typedef void (*RETRY_SLEEP)(uint32_t milliseconds);
void SetRetrySleep(RETRY_SLEEP sleep);
