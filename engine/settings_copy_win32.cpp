#include "engine/settings_copy.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "engine/settings.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/strings.h"

namespace {

constexpr int kRootCapacity = 500;
constexpr int kPathCapacity = 512;
constexpr int kKeyPathCapacity = 1000;
constexpr DWORD kNotifyFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
// When no notification can be armed the watcher reads again this often.
constexpr DWORD kRetryMs = 1000;

class KEY_HOLD {
public:
    KEY_HOLD() = default;
    ~KEY_HOLD() { Close(); }
    KEY_HOLD(const KEY_HOLD&) = delete;
    KEY_HOLD& operator=(const KEY_HOLD&) = delete;
    HKEY Get() const { return key_; }
    void Reset(HKEY key) {
        Close();
        key_ = key;
    }

private:
    void Close() {
        if (key_ != nullptr) RegCloseKey(key_);
        key_ = nullptr;
    }
    HKEY key_ = nullptr;
};

// The settings key, or while it does not exist the nearest key above it
// that does, watched with its subtree so that the key's creation is seen.
// HKEY_LOCAL_MACHINE itself always opens.
HKEY OpenWatchedKey(const char* root, bool* isSettingsKey) {
    char path[kKeyPathCapacity];
    JoinRegistryPath(root, "Settings", path, sizeof path);
    *isSettingsKey = true;
    for (;;) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_NOTIFY | KEY_QUERY_VALUE, &key) == ERROR_SUCCESS)
            return key;
        *isSettingsKey = false;
        char* cut = nullptr;
        for (char* p = path; *p != '\0'; ++p)
            if (*p == '\\') cut = p;
        if (cut == nullptr) break;
        *cut = '\0';
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_NOTIFY, &key) == ERROR_SUCCESS) return key;
    return nullptr;
}

class SETTINGS_COPY {
public:
    // Lives as long as the process: its watcher may be waiting at exit.
    static SETTINGS_COPY& Process() {
        static SETTINGS_COPY* copy = new SETTINGS_COPY;
        return *copy;
    }

    int32_t Value(int id) {
        std::lock_guard<std::mutex> hold(lock_);
        EnsureCurrent();
        return values_[id];
    }
    void LogFileName(char* out, int capacity) {
        std::lock_guard<std::mutex> hold(lock_);
        EnsureCurrent();
        CopyBounded(out, logFile_, capacity);
    }
    void MarkStale() { stale_.store(true, std::memory_order_release); }

private:
    SETTINGS_COPY() {
        changed_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        rewatch_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }

    // With lock_ held.
    void EnsureCurrent() {
        const char* root = GetRegistryRoot();
        const bool rootChanged = CompareExact(root_, root) != 0;
        if (!rootChanged && !stale_.load(std::memory_order_acquire)) return;
        CopyBounded(root_, root, sizeof root_);
        // Cleared before the read: a write during it makes the next reader read again.
        stale_.store(false, std::memory_order_release);
        ReadAll();
        if (!watching_) {
            StartWatcher();
        } else if (rootChanged && rewatch_ != nullptr) {
            SetEvent(rewatch_);
        }
    }

    // With lock_ held.
    void ReadAll() {
        for (int id = 0; id < kCopiedSettingCount; ++id) {
            const COPIED_SETTING_ROW& row = kCopiedSettings[id];
            int32_t stored = ReadRegistryLong(HKEY_LOCAL_MACHINE, root_, "Settings", row.valueName, row.fallback);
            values_[id] = EffectiveSettingValue(id, stored);
        }
        ReadRegistryString(HKEY_LOCAL_MACHINE, root_, "Settings", "LogFile", "", logFile_, sizeof logFile_);
        if (!IsBlank(logFile_)) return;
        GetProgramPath(logFile_, sizeof logFile_);
        CutExtension(logFile_);
        AppendBounded(logFile_, ".log", sizeof logFile_);
    }

    // With lock_ held. Without a watcher every reader would have to read the
    // registry itself, so the copy then stays stale.
    void StartWatcher() {
        if (changed_ == nullptr || rewatch_ == nullptr) {
            stale_.store(true, std::memory_order_release);
            return;
        }
        HANDLE thread = CreateThread(nullptr, 0, &SETTINGS_COPY::WatchMain, this, 0, nullptr);
        if (thread == nullptr) {
            stale_.store(true, std::memory_order_release);
            return;
        }
        CloseHandle(thread);
        watching_ = true;
    }

    static DWORD WINAPI WatchMain(void* self) {
        static_cast<SETTINGS_COPY*>(self)->Watch();
        return 0;
    }

    // Only this thread arms the notification: on older systems a
    // notification ends with the thread that armed it, and a report may come
    // from a worker that is about to end. Each round arms before it reads,
    // so no change between the read and the next wait is lost.
    void Watch() {
        KEY_HOLD key;
        bool isSettingsKey = false;
        bool reopen = true;
        char root[kRootCapacity] = "";
        for (;;) {
            if (reopen) {
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    CopyBounded(root, root_, sizeof root);
                }
                key.Reset(nullptr);
                // Closing a watched key may signal it; the read below covers that.
                ResetEvent(changed_);
                key.Reset(OpenWatchedKey(root, &isSettingsKey));
            }
            const bool armed =
                key.Get() != nullptr &&
                RegNotifyChangeKeyValue(key.Get(), TRUE, kNotifyFilter, changed_, TRUE) == ERROR_SUCCESS;
            // A deleted settings key cannot be armed again: watch anew at once.
            if (!armed && !reopen) {
                reopen = true;
                continue;
            }
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (CompareExact(root_, root) == 0) ReadAll();
            }
            HANDLE events[2] = {changed_, rewatch_};
            DWORD woke = WaitForMultipleObjects(2, events, FALSE, armed ? INFINITE : kRetryMs);
            // Below a watched key above the settings key, the change may be
            // the settings key's creation; a new root wants its own key.
            reopen = !armed || !isSettingsKey || woke != WAIT_OBJECT_0;
        }
    }

    std::mutex lock_;
    std::atomic<bool> stale_{true};
    char root_[kRootCapacity] = "";
    int32_t values_[kCopiedSettingCount] = {};
    char logFile_[kPathCapacity] = "";
    HANDLE changed_ = nullptr;
    HANDLE rewatch_ = nullptr;
    bool watching_ = false;
};

}  // namespace

int32_t CopiedServiceSetting(COPIED_SETTING id) { return SETTINGS_COPY::Process().Value(id); }

int32_t ReadCopiedServiceSetting(const char* valueName, int32_t fallback) {
    int id = FindCopiedSetting(valueName);
    if (id < 0) return ReadServiceSetting(valueName, fallback);
    return SETTINGS_COPY::Process().Value(id);
}

void CopiedLogFileName(char* out, int capacity) { SETTINGS_COPY::Process().LogFileName(out, capacity); }

void MarkSettingsCopyStale() { SETTINGS_COPY::Process().MarkStale(); }
