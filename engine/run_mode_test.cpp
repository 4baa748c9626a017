/*
 * Runs a table of argument lists through the parser and compares the mode left behind.
 */
#include "engine/run_mode.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ParseCommandLine, OptionsInAnyCaseAndTheLastOneWins) {
    struct Case {
        std::vector<const char*> args;
        int mode;
    };
    const Case cases[] = {
        {{"Plinmark.exe"}, RunModeService},
        {{"Plinmark.exe", "-install"}, RunModeInstall},
        {{"Plinmark.exe", "-Install"}, RunModeInstall},
        {{"Plinmark.exe", "-REMOVE"}, RunModeRemove},
        {{"Plinmark.exe", "-DEBUG"}, RunModeDebug},
        {{"Plinmark.exe", "-?"}, RunModeHelp},
        {{"Plinmark.exe", "-install", "-remove"}, RunModeRemove},
        {{"Plinmark.exe", "-debug", "-error=box", "other"}, RunModeDebug},
        {{"Plinmark.exe", "-error=box"}, RunModeService},
        {{"Plinmark.exe", "install", "-installed", "--debug"}, RunModeService},
        // The program name itself is never an option.
        {{"-debug"}, RunModeService},
    };
    for (const Case& c : cases) {
        // The mode outlives a case and parsing without a match leaves it alone; without this reset
        // the lone -error=box would still see the debug mode of the case before it.
        SetRunMode(RunModeService);
        ParseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        // The last argument labels a failing case.
        EXPECT_EQ(GetRunMode(), c.mode) << c.args.back();
    }
}
