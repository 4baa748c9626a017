/*
 * Prepares reporting, registry root and language, then lets the command line choose between
 * install, remove, console run, help and the service dispatcher.
 */
#include "engine/report.h"
#include "engine/report_media.h"
#include "engine/run_mode.h"
#include "engine/service_host.h"
#include "engine/service_names.h"
#include "engine/settings.h"
#include "foundation/catalogue.h"
#include "foundation/files.h"
#include "foundation/registry.h"

namespace {

constexpr int kPathCapacity = 512;

// Runs before the mode is looked at, so it applies to every mode; a missing value counts as 0 and
// keeps the log.
void ClearLogOnStart() {
    if (ReadServiceSetting("ClearLogOnStart", 0) == 0) return;
    char path[kPathCapacity];
    GetLogFileName(path, sizeof path);
    RemoveFile(path);
}

}  // namespace

int ServiceProgramMain(int argc, char** argv) {
    // First, so that no report of this process can be lost.
    InstallReportMedia();
    // Must precede the setting reads below, which look under this root.
    SetRegistryRoot(kRegistryRoot);
    SetCatalogLanguage(ReadServiceSetting("ServerLanguage", 40));
    ParseCommandLine(argc, argv);
    ClearLogOnStart();
    switch (GetRunMode()) {
        case RunModeInstall:
            InstallService();
            return 0;
        case RunModeRemove:
            RemoveService();
            return 0;
        case RunModeDebug:
            RunDebug();
            return 0;
        case RunModeHelp:
            PrintUsage();
            return 0;
        default:
            break;
    }
    // Reached without one of the modes above; a start from a console ends in this report.
    if (!RunServiceDispatcher()) ReportMessage(MessageError, "StartServiceCtrlDispatcherFailed");
    return 0;
}
