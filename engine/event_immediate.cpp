/*
 * Fires on the first check while active; the shared fire count then blocks further firings and
 * keeps the event quiet until Reset puts it back to 0.
 */
#include "engine/event_immediate.h"

#include "foundation/xml/xml_element.h"

int EVENT_IMMEDIATE::LoadFromElement(XML_ELEMENT* element) {
    return EVENT::LoadFromElement(element);
}

int EVENT_IMMEDIATE::SaveToElement(XML_ELEMENT* element) {
    if (element == nullptr) return 0;
    element->SetName("IMMEDIATE");
    return EVENT::SaveToElement(element);
}

// Once fired it stays quiet until the pool starts again.
bool EVENT_IMMEDIATE::QuietUntil(const DATE_TIME&, DATE_TIME* until) {
    if (IsActive() != 0 && FireCount() == 0) return false;
    *until = kQuietForever;
    return true;
}

int EVENT_IMMEDIATE::CheckEvent(RUN_CONTEXT* context) {
    if (IsActive() == 0 || FireCount() > 0) return EventNotFired;
    // Counted before the report, so FireCount is already 1 when the owner hears of it.
    CountFiring();
    ReportRun(1, "ImmediateFired", context);
    return EventFired;
}
