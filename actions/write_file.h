// WRITE-FILE: writes a text, its variable references replaced by their raw
// values, into a new file or at the end of an existing one.
#pragma once

#include <cstdint>

#include "actions/action.h"

enum WRITE_FILE_ATTRIBUTE_ID { WriteFileAttrFile = 600, WriteFileAttrText = 601, WriteFileAttrMode = 602 };
enum WRITE_FILE_MODE { WriteFileAppend = 1, WriteFileCreate = 2 };

class ACTION_WRITE_FILE : public ACTION {
public:
    explicit ACTION_WRITE_FILE(OBJECT_OWNER* owner) : ACTION(owner) {}
    ~ACTION_WRITE_FILE() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    void ListOutputVariables(char* buffer, int capacity) override;

private:
    void Fail(RUN_CONTEXT* context, const char* key, const char* path);

    char* text_ = nullptr;
    char* file_ = nullptr;
    int32_t mode_ = WriteFileCreate;
};
