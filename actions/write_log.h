// WRITE-LOG: appends one dated line to a log file of the task pool's
// choosing, or writes one entry to the Windows application event log.
#pragma once

#include <cstdint>

#include "actions/action.h"

enum WRITE_LOG_ATTRIBUTE_ID {
    WriteLogAttrClass = 450,
    WriteLogAttrDest = 451,
    WriteLogAttrText = 452,
    WriteLogAttrFile = 453,
};
enum WRITE_LOG_CLASS { WriteLogError = 1, WriteLogWarning = 2, WriteLogInfo = 3 };
enum WRITE_LOG_DEST { WriteLogToFile = 1, WriteLogToAppLog = 2 };

class ACTION_WRITE_LOG : public ACTION {
public:
    explicit ACTION_WRITE_LOG(OBJECT_OWNER* owner) : ACTION(owner) {}
    ~ACTION_WRITE_LOG() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    void ListOutputVariables(char* buffer, int capacity) override;

private:
    int32_t AppendToFile(const char* path, char* text);
    int32_t WriteToAppLog(const char* text);

    char* text_ = nullptr;
    char* file_ = nullptr;
    int32_t class_ = WriteLogError;
    int32_t dest_ = WriteLogToAppLog;
};

// The name of a Dest value: "file", "applog", or "".
void WriteLogDestName(int32_t dest, char* buffer, int capacity);
