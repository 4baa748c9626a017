// ASSIGN: sets one variable of the run context to a number, a text or a
// copy of another variable, from a value text expanded in one pass.
#pragma once

#include <cstdint>

#include "actions/action.h"

enum ASSIGN_ATTRIBUTE_ID { AssignAttrVariable = 700, AssignAttrValue = 701, AssignAttrMode = 702 };
enum ASSIGN_MODE { AssignInteger = 1, AssignString = 2, AssignVariable = 3, AssignFormula = 4 };

class ACTION_ASSIGN : public ACTION {
public:
    explicit ACTION_ASSIGN(OBJECT_OWNER* owner) : ACTION(owner) {}
    ~ACTION_ASSIGN() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    void ListOutputVariables(char* buffer, int capacity) override;

private:
    char* variable_ = nullptr;
    char* value_ = nullptr;
    int32_t mode_ = AssignString;
};
