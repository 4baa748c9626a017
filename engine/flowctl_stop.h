// Ends a run: no link is followed from it, whatever leaves it.
#pragma once

#include "engine/flowctl.h"

class FLOWCTL_STOP : public FLOWCTL {
public:
    explicit FLOWCTL_STOP(OBJECT_OWNER* owner) : FLOWCTL(owner) {}

    int SaveToElement(XML_ELEMENT* element) override;
    void Execute(RUN_CONTEXT* context) override;
    int Poll() override;
};
