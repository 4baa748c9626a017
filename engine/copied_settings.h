// The Settings numbers that every report and every idle second of the
// service ask for. They are served from a copy that follows the registry
// (settings_copy_win32.cpp), so a report costs no registry read; the names,
// defaults and the reading of a stored value live here.
#pragma once

#include <cstdint>

enum COPIED_SETTING : int {
    SettingExecuteInfoLevel,
    SettingMessageFlagsError,
    SettingMessageFlagsWarning,
    SettingMessageFlagsInfo,
    SettingMaxLogFileSize,
    SettingBeep,
    SettingServerLanguage,
    kCopiedSettingCount
};

struct COPIED_SETTING_ROW {
    const char* valueName;
    int32_t fallback;
};

// Indexed by COPIED_SETTING.
extern const COPIED_SETTING_ROW kCopiedSettings[kCopiedSettingCount];

// The copied setting of that value name (without regard to case), or -1.
int FindCopiedSetting(const char* valueName);

// The value the service works with for a stored number. A log limit below
// 1 KB would halve the log before every line, so it counts as the default.
int32_t EffectiveSettingValue(int id, int32_t stored);
