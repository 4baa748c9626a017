// Lets a run go on only along the links that leave the plug standing for its
// verdict: a result code, condition rows over the run's variables, or the
// existence of a file or a directory.
#pragma once

#include <cstdint>

#include "engine/flowctl.h"

enum CONDITION_ATTRIBUTE_ID {
    CondAttrMode = 2000,
    CondAttrExistDir = 2001,
    CondAttrExistFile = 2002,
    CondAttrPromptTrue = 2003,
    CondAttrPromptFalse = 2004,
};

enum CONDITION_MODE : int32_t {
    CondModeSuccess = 1,
    CondModeError = 2,
    CondModeTimeout = 3,
    CondModeVarCompare = 4,
    CondModeFileExist = 5,
    CondModeDirExist = 6,
    CondModeOutOfData = 7,
};

extern const ATTRIBUTE_ENTRY ConditionAttributeTable[];
extern const int ConditionAttributeTableCount;
extern const NAME_VALUE ConditionModeTable[];
extern const int ConditionModeTableCount;

class FLOWCTL_CONDITION : public FLOWCTL {
public:
    explicit FLOWCTL_CONDITION(OBJECT_OWNER* owner);
    ~FLOWCTL_CONDITION() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    int32_t LinkPlugFilter(RUN_CONTEXT* context) override;

    // The rows "Var\tOp\tValue\tType", joined by line feeds; may be null.
    const char* CompareRows() const { return compareRows_; }

private:
    bool Verdict(RUN_CONTEXT* context);

    int32_t mode_ = CondModeSuccess;
    char* promptTrue_ = nullptr;
    char* promptFalse_ = nullptr;
    char* existFile_ = nullptr;
    char* existDir_ = nullptr;
    char* compareRows_ = nullptr;
};
