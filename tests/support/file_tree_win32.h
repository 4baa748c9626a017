// Building the file trees that the file actions' tests work on under Wine.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/datetime.h"
#include "tests/support/test_support.h"

namespace testsupport {

// Sets the last-write time (UTC) of a file or a directory.
inline void SetModifiedTime(const std::string& path, const DATE_TIME& utc) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(utc.year);
    st.wMonth = static_cast<WORD>(utc.month);
    st.wDay = static_cast<WORD>(utc.day);
    st.wHour = static_cast<WORD>(utc.hour);
    st.wMinute = static_cast<WORD>(utc.minute);
    st.wSecond = static_cast<WORD>(utc.second);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // Backup semantics, so that a directory opens as well as a file.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    SetFileTime(file, nullptr, nullptr, &ft);
    CloseHandle(file);
}

inline void MakeFile(const std::string& path, const std::string& content = "x") {
    ASSERT_TRUE(WriteFile(path, content)) << path;
}

inline void MakeDir(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace testsupport
