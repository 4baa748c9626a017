// The event that fires once, at the first tick after its pool started.
#pragma once

#include "engine/event.h"

class EVENT_IMMEDIATE : public EVENT {
public:
    enum { TypeCode = 201 };

    explicit EVENT_IMMEDIATE(OBJECT_OWNER* owner) : EVENT(owner) {}

    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    int CheckEvent(RUN_CONTEXT* context) override;
    bool QuietUntil(const DATE_TIME& now, DATE_TIME* until) override;
};
