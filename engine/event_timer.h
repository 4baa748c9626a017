// The event that fires on a calendar and clock schedule, once per time slot.
// The schedule itself lives in TIMER_SCHEDULE so that it can be judged
// against any moment; this class adds the attributes, the file form, the
// repeat guard and the count it writes into the tick's run context.
#pragma once

#include <cstdint>

#include "engine/event.h"
#include "engine/timer_schedule.h"
#include "foundation/datetime.h"

enum TIMER_ATTRIBUTE_ID {
    TimerAttrDateFrom = 100,
    TimerAttrDateTo = 102,
    TimerAttrDayMode = 103,
    TimerAttrDays = 104,
    TimerAttrFrameMode = 105,
    TimerAttrTimeFix = 106,
    TimerAttrTimeFrom = 107,
    TimerAttrTimeMode = 108,
    TimerAttrTimeRepCount = 109,
    TimerAttrTimeRepUnit = 110,
    TimerAttrTimeTo = 111,
    TimerAttrWeekdays = 112,
};

extern const ATTRIBUTE_ENTRY TimerAttributeTable[];
extern const int TimerAttributeTableCount;

class EVENT_TIMER : public EVENT {
public:
    enum { TypeCode = 200 };

    explicit EVENT_TIMER(OBJECT_OWNER* owner) : EVENT(owner) {}

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void ListOutputVariables(char* buffer, int capacity) override;
    int CheckEvent(RUN_CONTEXT* context) override;
    bool QuietUntil(const DATE_TIME& now, DATE_TIME* until) override;

    // The schedule and its lists, for the editor and the tests.
    TIMER_SCHEDULE& Schedule() { return schedule_; }
    const TIMER_SCHEDULE& Schedule() const { return schedule_; }

private:
    int SaveLists(XML_ELEMENT* element);

    TIMER_SCHEDULE schedule_;
    DATE_TIME lastSlot_ = {};
};
