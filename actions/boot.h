// BOOT: restarts the computer at once when a run reaches it. The run itself
// goes on as far as the service still runs, with the result it came with.
#pragma once

#include "actions/action.h"

class ACTION_BOOT : public ACTION {
public:
    explicit ACTION_BOOT(OBJECT_OWNER* owner) : ACTION(owner) {}

    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
};
