/*
 * Holds the start mode in one atomic integer, which the command line parser writes and GetRunMode
 * reads.
 */
#include "engine/run_mode.h"

#include <atomic>
#include <cstdio>

#include "foundation/strings.h"

namespace {

std::atomic<int> g_runMode{RunModeService};

const NAME_VALUE kOptions[] = {
    {"-?", RunModeHelp},
    {"-debug", RunModeDebug},
    {"-install", RunModeInstall},
    {"-remove", RunModeRemove},
};

}  // namespace

// Relaxed order is enough because the mode stands alone and announces no other data.
int GetRunMode() { return g_runMode.load(std::memory_order_relaxed); }

void SetRunMode(int mode) { g_runMode.store(mode, std::memory_order_relaxed); }

void ParseCommandLine(int argc, const char* const* argv) {
    // Starts at 1 to pass over the program name and goes on after a match: with -install -remove,
    // the second store replaces the first.
    for (int i = 1; i < argc; ++i) {
        for (const NAME_VALUE& option : kOptions) {
            if (CompareNoCase(argv[i], option.name) == 0) SetRunMode(option.value);
        }
    }
}

void PrintUsage() {
    static const char* const kLines[] = {
        "\n",
        "The following command line parameters are provided:\n\n",
        "\n",
        "-?             to get this information\n",
        "\n",
        "-install       to install the service\n",
        "-remove        to remove the service\n",
        "-debug         to run as a console application for debugging\n",
        "\n",
        "-error=box     display all errors also as message box\n",
        "-warning=box   display all warnings also as message box\n",
        "-info=box      display all infos also as message box\n",
        "\n",
    };
    // fputs adds no line end, so the strings carry their own.
    for (const char* line : kLines) std::fputs(line, stdout);
    std::fflush(stdout);
}
