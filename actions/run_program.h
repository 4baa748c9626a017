// RUN: starts a program with a command line, a working directory and a
// priority class on a worker thread, and either ends the run once the
// program has started or waits for it and hands on its exit code.
#pragma once

#include <cstdint>

#include "actions/threaded_action.h"

enum RUN_ATTRIBUTE_ID {
    RunAttrApplication = 250,
    RunAttrParameters = 251,
    RunAttrWorkPath = 252,
    RunAttrPrio = 253,
    RunAttrMode = 254,
};

enum RUN_MODE { RunModeContinue = 1, RunModeWait = 2 };

class ACTION_RUN : public THREADED_ACTION {
public:
    explicit ACTION_RUN(OBJECT_OWNER* owner);
    ~ACTION_RUN() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    char* application_ = nullptr;
    char* parameters_ = nullptr;
    char* workPath_ = nullptr;
    int32_t prio_ = 3;  // standard
    int32_t mode_ = RunModeContinue;
};
