// WAIT: holds a run for a span of time, or until a file or a directory
// exists with that span as the limit; a file can also be required to keep
// its size for a watch time. Execute sets the deadline; each poll checks.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "foundation/datetime.h"

enum WAIT_ATTRIBUTE_ID {
    WaitAttrMode = 350,
    WaitAttrTime = 351,
    WaitAttrUnit = 352,
    WaitAttrFileSizeActive = 353,
    WaitAttrFileSizeTime = 354,
    WaitAttrFileSizeUnit = 355,
    WaitAttrFile = 356,
    WaitAttrDirectory = 357,
};
enum WAIT_MODE { WaitFixTime = 1, WaitFileExist = 2, WaitDirExist = 3 };

// The mode names, sorted.
extern const NAME_VALUE WaitModeTable[];
extern const int WaitModeTableCount;

class ACTION_WAIT : public ACTION {
public:
    explicit ACTION_WAIT(OBJECT_OWNER* owner);
    ~ACTION_WAIT() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    int Reset() override;
    void Execute(RUN_CONTEXT* context) override;
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;
    int Poll() override;

private:
    int PollFile(const DATE_TIME& now);
    int EndWait(int32_t result);
    void WriteOutputs(RUN_CONTEXT* context);

    int32_t mode_ = WaitFixTime;
    int32_t time_ = 10;
    int32_t unit_ = 1;
    int32_t fileSizeActive_ = 0;
    int32_t fileSizeTime_ = 20;
    int32_t fileSizeUnit_ = 1;
    // Whole paths, never cut: a cut path could name another file or
    // directory, which would end the wait for the wrong reason.
    char* file_ = nullptr;
    char* directory_ = nullptr;
    int32_t state_ = PollEnd;
    DATE_TIME deadline_ = {};
    DATE_TIME watchDeadline_ = {};
    int32_t lastSize_ = 0;
    int32_t watching_ = 0;
};
