// The service loop with the real system and the engine's task pool set.
#include <windows.h>

#include "engine/global_variables.h"
#include "engine/report_media.h"
#include "engine/run_service.h"
#include "engine/service_names.h"
#include "engine/service_wake.h"
#include "engine/settings.h"
#include "engine/settings_copy.h"
#include "engine/task_pool_set.h"
#include "foundation/catalogue.h"
#include "foundation/files.h"
#include "foundation/registry.h"
#include "foundation/scrambler.h"
#include "foundation/system_info.h"
#include "foundation/strings.h"

namespace {

int ListTaskPoolFiles(const char* directory, char* out, int capacity) {
    char pattern[16];
    FormatBounded(pattern, sizeof pattern, "*.%s", kTaskPoolExtension);
    return ListMatchingFiles(directory, pattern, '\n', out, capacity);
}

int32_t MsToNextSecond() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return 1000 - now.wMilliseconds;
}

// The scrambler's key word is a setting; blank or missing keeps the built-in
// word. Read once, before the task pools and their passwords are loaded.
void ApplyScramblerKeyWord() {
    char word[256];
    ReadSettingString("Settings", "ScramblerKeyWord", "", word, sizeof word);
    SetScramblerKeyWord(word);
}

void FillGlobalLists(const char* directory) {
    ApplyScramblerKeyWord();
    InitSystemVariables();
    InitEnvironmentVariables();
    LoadParameterVariables(directory);
}

const SERVICE_HOST kSystemHost = {
    [](int32_t ms) { Sleep(static_cast<DWORD>(ms)); },
    [](int32_t frequency, int32_t ms) { Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(ms)); },
    // The idle second reads what reports read: the copy, not the registry.
    ReadCopiedServiceSetting,
    SetCatalogLanguage,
    CreateLogMutex,
    [](char* out, int capacity) { GetOwnFileVersion(out, capacity, "%d.%d.%d"); },
    GetTaskPoolDirectory,
    ListTaskPoolFiles,
    FillGlobalLists,
    CreateTaskPoolSet,
    FreeTaskPoolSet,
    LoadTaskPools,
    StartAllTaskPools,
    TickAllTaskPools,
    StopAllTaskPools,
    MsToNextSecond,
    WaitForServiceWake,
};

}  // namespace

void RunService() { RunServiceWith(kSystemHost); }
