/*
 * Starts the configurator and owns its two global records, one for the process and one for the
 * dialog. ConfigMain sets the registry root first, because the language and the settings are read
 * below it, then prepares the dialog record and shows the dialog until it ends with something
 * other than a reload. The language lives in g_process and is passed on to the log viewer's
 * catalogue and the translation.
 */
#include "config/config_state.h"
#include "config/dialog_functions.h"
#include "config/resource_ids.h"
#include "foundation/catalogue.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

CONFIG_PROCESS g_process;
CONFIG_DIALOG g_config;

namespace {

const int32_t kLanguages[] = {44, 49, 0};

void SetLanguage(int32_t language) {
    g_process.language = language;
    // The catalogue of the log viewer's texts follows the same language.
    SetCatalogLanguage(language);
}

}  // namespace

int ConfigMain(HINSTANCE instance) {
    CopyBounded(g_process.registryRoot, "SOFTWARE\\Korvel Software\\Korvel Automation",
                sizeof g_process.registryRoot);
    SetRegistryRoot(g_process.registryRoot);
    CopyBounded(g_process.serviceName, "Korvel Automation", sizeof g_process.serviceName);
    SetLanguage(Korvel_ReadLongFromRegistry(HKEY_LOCAL_MACHINE, g_process.registryRoot, 0, "Settings",
                                            "ServerLanguage", 49));
    InitConfigState(&g_config, instance);
    LoadSettings(&g_config);
    // LoadSettings stays outside the loop: a reload must show the edits kept in g_config, not the
    // registry's values.
    while (ShowDialogBox(Config_Dialog_Callback, IDD_CONFIG, nullptr, reinterpret_cast<LPARAM>(&g_config)) ==
           CONFIG_END_RELOAD) {
    }
    return 0;
}

void InitConfigState(CONFIG_DIALOG* state, HINSTANCE instance) {
    state->instance = instance;
    char path[512];
    const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
    // A result of 512 means that the path was cut, so it is dropped like a failed call.
    if (length == 0 || length >= sizeof path) path[0] = '\0';
    CutLastComponent(path);
    CopyBounded(state->programDirectory, path, sizeof state->programDirectory);
    Korvel_GetResourceFileVersion(instance, 1, state->version, sizeof state->version, "%d.%d.%d");
    ApplyLanguage(state);
}

void ApplyLanguage(CONFIG_DIALOG* state) { Quvo_UseKorvelStandard(state->programDirectory, g_process.language); }

void SelectServerLanguage(CONFIG_DIALOG* state) {
    SetLanguage(Korvel_SelectLanguage(state->window, kLanguages, g_process.language, 1));
    // Stored at once, so a later Cancel in the dialog does not bring the old language back.
    Korvel_WriteLongToRegistry(HKEY_LOCAL_MACHINE, g_process.registryRoot, 0, "Settings", "ServerLanguage",
                               g_process.language);
    ApplyLanguage(state);
}

void RunTranslationAssistance(CONFIG_DIALOG* state) {
    KORVEL_ASSISTANCE block;
    ZeroMemory(&block, sizeof block);
    if (Quvo_OpenAssistance(&block) != 1) return;
    Quvo_PerformAssistance(&block, state->instance, kConfigModule);
    Quvo_CloseAssistance(&block);
}

void ShowAboutBox(CONFIG_DIALOG* state) {
    KORVEL_ABOUT about;
    // The title is the one InitConfigDialog read from the window, so the dialog must have started
    // before.
    about.Init(state->instance, 26, state->title, state->version);
    about.AddModules("config.exe\tkorvel32.dll");
    about.AddThirdPartyRights("inno");
    about.SetFreeware(nullptr);
    about.ShowDialog(state->window);
}
