#include "engine/report_media.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "engine/log_line.h"
#include "engine/message_flags.h"
#include "engine/report.h"
#include "engine/run_mode.h"
#include "engine/service_names.h"
#include "engine/settings_copy.h"
#include "foundation/catalogue.h"
#include "foundation/clock.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/strings.h"

namespace {

constexpr int kPathCapacity = 512;

std::atomic<HANDLE> g_logMutex{nullptr};

// Holds the log mutex for one append. An abandoned mutex (its last owner
// died while holding it) is owned all the same, so the log goes on.
class LogLock {
public:
    explicit LogLock(HANDLE mutex) : mutex_(mutex) {
        if (mutex_ == nullptr) return;
        DWORD got = WaitForSingleObject(mutex_, INFINITE);
        owned_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    }
    ~LogLock() {
        if (owned_) ReleaseMutex(mutex_);
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

private:
    HANDLE mutex_;
    bool owned_ = false;
};

// Debug output reaches a debugger through the exception that
// OutputDebugString raises and a monitor through the system's shared debug
// buffer; with neither there it goes nowhere. Looking for that buffer costs
// a round trip to the system on every call, so whether a monitor listens is
// asked at most once a second; with a debugger attached every line goes out.
bool DebugOutputHasListener() {
    if (IsDebuggerPresent()) return true;
    static std::atomic<ULONGLONG> askedAt{0};
    static std::atomic<bool> listening{false};
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG asked = askedAt.load(std::memory_order_acquire);
    if (asked != 0 && now - asked < 1000) return listening.load(std::memory_order_relaxed);
    HANDLE buffer = OpenFileMappingA(FILE_MAP_READ, FALSE, "DBWIN_BUFFER");
    const bool present = buffer != nullptr;
    if (buffer != nullptr) CloseHandle(buffer);
    listening.store(present, std::memory_order_relaxed);
    askedAt.store(now != 0 ? now : 1, std::memory_order_release);
    return present;
}

void WriteDebugOutput(const char* line) {
    if (!DebugOutputHasListener()) return;
    // The line and its line end in one call: a listener sees the same text.
    char debugLine[kLogLineCapacity + 2];
    CopyBounded(debugLine, line, sizeof debugLine);
    AppendBounded(debugLine, "\r\n", sizeof debugLine);
    OutputDebugStringA(debugLine);
}

void WriteConsole(const char* line) {
    char oem[kLogLineCapacity];
    CharToOemBuffA(line, oem, static_cast<DWORD>(lstrlenA(line) + 1));
    // Text mode turns the line feed into CR LF.
    std::fputs(oem, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void ShowMessageBox(const char* section, const MESSAGE_TYPE_INFO& info, const char* text) {
    char caption[50];
    GetCatalogMessage(caption, sizeof caption, section, info.levelWord, nullptr, nullptr, nullptr,
                      nullptr);
    MessageBoxA(nullptr, text, caption, info.boxIcon | MB_OK);
}

class FILE_HOLD {
public:
    FILE_HOLD() = default;
    ~FILE_HOLD() { Close(); }
    FILE_HOLD(const FILE_HOLD&) = delete;
    FILE_HOLD& operator=(const FILE_HOLD&) = delete;
    HANDLE Get() const { return file_; }
    bool Valid() const { return file_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    // For appending, with writes denied to others.
    bool OpenForAppend(const char* path) {
        Close();
        file_ = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        return Valid();
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Whether the open log file has reached the limit: the size comes from the
// handle that is about to append, so the check costs no second open.
bool ReachedLimit(HANDLE file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return false;
    return size.QuadPart / 1024 >= CopiedServiceSetting(SettingMaxLogFileSize);
}

// The line and its line end, and the dash line after "ServiceStopped",
// go out in one write.
int BuildAppendText(const char* key, const char* line, char* out, int capacity) {
    CopyBounded(out, line, capacity);
    BlankControlChars(out);
    AppendBounded(out, "\r\n", capacity);
    if (CompareExact(key, "ServiceStopped") == 0) {
        AppendBounded(out, kLogDashLine, capacity);
        AppendBounded(out, "\r\n", capacity);
    }
    return lstrlenA(out);
}

void AppendToLogFile(const char* key, const char* line) {
    char text[kLogLineCapacity + sizeof kLogDashLine + 4];
    const DWORD length = static_cast<DWORD>(BuildAppendText(key, line, text, sizeof text));
    LogLock lock(g_logMutex.load(std::memory_order_acquire));
    char path[kPathCapacity];
    CopiedLogFileName(path, sizeof path);
    FILE_HOLD file;
    if (!file.OpenForAppend(path)) return;
    if (ReachedLimit(file.Get())) {
        file.Close();
        KeepSecondHalfOfFile(path, 1);
        if (!file.OpenForAppend(path)) return;
    }
    DWORD written = 0;
    WriteFile(file.Get(), text, length, &written, nullptr);
}

void WriteEventLog(const MESSAGE_TYPE_INFO& info, const char* text) {
    HANDLE source = RegisterEventSourceA(nullptr, kServiceName);
    if (source == nullptr) return;
    const char* strings[1] = {text};
    ReportEventA(source, info.eventType, 0, 1, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}

void WriteToMedia(int type, const char* objectName, const char* key, const char* section,
                  const char* const inserts[4]) {
    const MESSAGE_TYPE_INFO& info = GetMessageTypeInfo(type);
    int media = ReadCopiedServiceSetting(info.flagsSetting, 8);
    if (GetRunMode() == RunModeDebug) media |= MediaConsole;

    DATE_TIME now;
    GetLocalNow(&now);
    char stamp[50];
    FormatLogTimeStamp(now, stamp, sizeof stamp);
    char catalogText[kLogLineCapacity];
    GetCatalogMessage(catalogText, sizeof catalogText, section, key, inserts[0], inserts[1],
                      inserts[2], inserts[3]);
    char text[kLogLineCapacity];
    BuildReportText(objectName, catalogText, text, sizeof text);
    char line[kLogLineCapacity];
    BuildLogLine(stamp, info.levelWord, text, line, sizeof line);

    WriteDebugOutput(line);
    if (media & MediaConsole) WriteConsole(line);
    if (media & MediaMessageBox) ShowMessageBox(section, info, text);
    if (media & MediaLogFile) AppendToLogFile(key, line);
    if (media & MediaEventLog) WriteEventLog(info, text);
}

int ExecuteInfoLevel() { return CopiedServiceSetting(SettingExecuteInfoLevel); }

const REPORT_SINK kMedia = {ExecuteInfoLevel, WriteToMedia};

}  // namespace

void InstallReportMedia() { SetReportSink(&kMedia); }

void CreateLogMutex() {
    if (g_logMutex.load(std::memory_order_acquire) != nullptr) return;
    g_logMutex.store(CreateMutexA(nullptr, FALSE, kLogMutexName), std::memory_order_release);
}

void GetLogFileName(char* out, int capacity) { CopiedLogFileName(out, capacity); }

void LimitLogFileSize(const char* path) {
    int32_t size = FileSizeOf(path);
    if (size < 0) return;
    if (size / 1024 >= CopiedServiceSetting(SettingMaxLogFileSize)) KeepSecondHalfOfFile(path, 1);
}
