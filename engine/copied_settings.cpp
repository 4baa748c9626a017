/*
 * Holds the table of copied settings, finds an entry by name and turns a stored number into the
 * effective one.
 */
#include "engine/copied_settings.h"

#include "foundation/strings.h"

const COPIED_SETTING_ROW kCopiedSettings[kCopiedSettingCount] = {
    {"ExecuteInfoLevel", 1}, {"MessageFlagsError", 8}, {"MessageFlagsWarning", 8},
    {"MessageFlagsInfo", 8}, {"MaxLogFileSize", 1000}, {"Beep", 0},
    {"ServerLanguage", 40},
};

int FindCopiedSetting(const char* valueName) {
    if (valueName == nullptr) return -1;
    for (int id = 0; id < kCopiedSettingCount; ++id) {
        if (CompareNoCase(valueName, kCopiedSettings[id].valueName) == 0) return id;
    }
    return -1;
}

int32_t EffectiveSettingValue(int id, int32_t stored) {
    // Only the log limit is corrected: 0 or -7 becomes 1000, while 1 stays.
    if (id == SettingMaxLogFileSize && stored < 1) return kCopiedSettings[id].fallback;
    return stored;
}
