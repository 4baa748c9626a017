// Test helpers for reaching the Unix side from a program under Wine: Unix
// paths, and Unix programs started for effects that Windows calls cannot
// make here (directory links, a process's debug channel).
#pragma once

#include <windows.h>

#include <string>

namespace wineunix {

// The Unix form of a path, through Wine's own export; "" elsewhere.
inline std::string UnixName(const std::string& path) {
    typedef char*(CDECL * UNIX_NAME)(LPCWSTR);
    auto unixName = reinterpret_cast<UNIX_NAME>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return "";
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* name = unixName(wide);
    if (name == nullptr) return "";
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Starts a Unix program (arguments split by the Windows quoting rules). Its
// handle may signal before it has run, so callers look for its work.
inline bool StartUnixProgram(const char* program, std::string line) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Polls done(path) for up to five seconds until it answers wanted.
inline bool WaitUntil(bool (*done)(const std::string&), const std::string& path, bool wanted) {
    for (int i = 0; i < 500; ++i) {
        if (done(path) == wanted) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace wineunix
