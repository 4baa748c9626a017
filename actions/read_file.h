// READ-FILE: reads a text file into variables, whole, its first or last
// line, or a range of lines one per poll.
#pragma once

#include <cstdint>
#include <cstdio>

#include "actions/action.h"

enum READ_FILE_ATTRIBUTE_ID {
    ReadFileAttrFile = 550,
    ReadFileAttrLineFrom = 551,
    ReadFileAttrLineTo = 552,
    ReadFileAttrMode = 553,
    ReadFileAttrOptions = 554,
};
// Execute accepts a mode by testing it against the first and last values here, so the values must
// stay without gaps.
enum READ_FILE_MODE { ReadEntire = 1, ReadFirstLine = 2, ReadLastLine = 3, ReadLineRange = 4 };

class ACTION_READ_FILE : public ACTION {
public:
    explicit ACTION_READ_FILE(OBJECT_OWNER* owner);
    ~ACTION_READ_FILE() override;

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
    // Poll reads only in Delivering, which OpenLineRange alone sets.
    enum DELIVERY_STATE { Finished = 1, Delivering = 3 };

    void CloseFile();
    void Fail(RUN_CONTEXT* context, const char* key, const char* path);
    // Each mode's work on the opened file, which they close.
    void ReadEntireFile(RUN_CONTEXT* context, FILE* file, const char* path);
    void ReadFirstLineOf(RUN_CONTEXT* context, FILE* file);
    void ReadLastLineOf(RUN_CONTEXT* context, FILE* file, const char* path);
    void OpenLineRange(RUN_CONTEXT* context, FILE* file);
    void WriteLine(RUN_CONTEXT* context, char* line, bool numbered);

    char* file_ = nullptr;
    // With both limits left at 1, a range delivers just the first line.
    int32_t lineFrom_ = 1;
    int32_t lineTo_ = 1;
    // Trims blanks and control bytes from the end of a line and leaves its beginning alone.
    int32_t options_ = 0xC;
    int32_t mode_ = ReadEntire;
    // During a range, the number of the line the next Poll will deliver.
    int32_t lineNumber_ = 0;
    int32_t state_ = Finished;
    // Owned by the action, and set only while a line range is being delivered; the other modes
    // close their file themselves.
    FILE* open_ = nullptr;
};
