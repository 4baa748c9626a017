#include "config/config_state.h"
#include "foundation/protected_text.h"
#include "korvel32/korvel32.h"

namespace {

struct NUMBER_SETTING {
    const char* name;
    int CONFIG_DIALOG::*field;
    int32_t defaultValue;
};

// In the order in which they are saved.
const NUMBER_SETTING kSettingsBefore[] = {
    {"MessageFlagsError", &CONFIG_DIALOG::MessageFlagsError, 8},
    {"MessageFlagsWarning", &CONFIG_DIALOG::MessageFlagsWarning, 8},
    {"MessageFlagsInfo", &CONFIG_DIALOG::MessageFlagsInfo, 8},
    {"ExecuteInfoLevel", &CONFIG_DIALOG::ExecuteInfoLevel, 1},
    {"Beep", &CONFIG_DIALOG::Beep, 0},
};
const NUMBER_SETTING kSettingsAfter[] = {
    {"MaxLogFileSize", &CONFIG_DIALOG::MaxLogFileSize, 1000},
    {"ClearLogOnStart", &CONFIG_DIALOG::ClearLogOnStart, 0},
};

}  // namespace

void LoadSettings(CONFIG_DIALOG* state) {
    const char* root = g_process.registryRoot;
    for (const NUMBER_SETTING& s : kSettingsBefore)
        state->*s.field = Korvel_ReadLongFromHKLM(root, "Settings", s.name, s.defaultValue);
    Korvel_ReadStringFromHKLM(root, "Settings", "LogFile", "", state->LogFile, sizeof state->LogFile);
    for (const NUMBER_SETTING& s : kSettingsAfter)
        state->*s.field = Korvel_ReadLongFromHKLM(root, "Settings", s.name, s.defaultValue);
    Korvel_ReadStringFromHKLM(root, "MailServer", "UserId", "", state->mailUser, sizeof state->mailUser);
    // A sealed value that cannot be opened leaves the field empty; an older
    // plain value is the password itself and is sealed at the next save.
    char stored[kProtectedTextCapacity];
    Korvel_ReadStringFromHKLM(root, "MailServer", "Password", "", stored, sizeof stored);
    UnprotectText(stored, state->mailPassword, sizeof state->mailPassword);
    SecureZeroMemory(stored, sizeof stored);
    Korvel_ReadStringFromHKLM(root, "Start", "TaskPoolDirectory", "", state->TaskPoolDirectory,
                              sizeof state->TaskPoolDirectory);
}

void SaveSettings(const CONFIG_DIALOG* state) {
    const char* root = g_process.registryRoot;
    for (const NUMBER_SETTING& s : kSettingsBefore) Korvel_WriteLongToHKLM(root, "Settings", s.name, state->*s.field);
    Korvel_WriteStringToHKLM(root, "Settings", "LogFile", state->LogFile);
    for (const NUMBER_SETTING& s : kSettingsAfter) Korvel_WriteLongToHKLM(root, "Settings", s.name, state->*s.field);
    Korvel_WriteStringToHKLM(root, "Mailserver", "UserId", state->mailUser);
    // Never the plain password: when it cannot be sealed the stored value
    // stays as it was.
    char stored[kProtectedTextCapacity];
    if (ProtectText(state->mailPassword, stored, sizeof stored) == 0)
        Korvel_WriteStringToHKLM(root, "Mailserver", "Password", stored);
    Korvel_WriteStringToHKLM(root, "Start", "TaskPoolDirectory", state->TaskPoolDirectory);
}
