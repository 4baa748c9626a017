/*
 * Decides at each check whether the schedule has a slot for the current second, and fires once for
 * that slot. Attributes arrive as text and are parsed into the schedule by id; saving writes them
 * from the same table and adds the three day lists. Checking and the quiet answer both read the
 * schedule, the fire count and the last slot fired for, and must agree on them, or a pool would be
 * left alone while a firing is due. Attribute calls go to the base class first, and the timer
 * takes what that does not know.
 */
#include "engine/event_timer.h"

#include "engine/keywords.h"
#include "engine/pass_clock.h"
#include "engine/run_context.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

// Saved as child elements of the TIMER tag; loading also accepts them as attributes of the tag, as
// in TimeMode="2".
const ATTRIBUTE_ENTRY TimerAttributeTable[] = {
    {"DateFrom", TimerAttrDateFrom, AttributeAsChild},
    {"DateTo", TimerAttrDateTo, AttributeAsChild},
    {"DayMode", TimerAttrDayMode, AttributeAsChild},
    {"Days", TimerAttrDays, AttributeAsChild},
    {"FrameMode", TimerAttrFrameMode, AttributeAsChild},
    {"TimeFix", TimerAttrTimeFix, AttributeAsChild},
    {"TimeFrom", TimerAttrTimeFrom, AttributeAsChild},
    {"TimeMode", TimerAttrTimeMode, AttributeAsChild},
    {"TimeRepCount", TimerAttrTimeRepCount, AttributeAsChild},
    {"TimeRepUnit", TimerAttrTimeRepUnit, AttributeAsChild},
    {"TimeTo", TimerAttrTimeTo, AttributeAsChild},
    {"Weekdays", TimerAttrWeekdays, AttributeAsChild},
};
// Counted here because the header declares the table without a size, so sizeof works only in this
// file.
const int TimerAttributeTableCount = sizeof TimerAttributeTable / sizeof TimerAttributeTable[0];

namespace {

// All seven weekday names joined by commas take 56 characters and a terminator.
constexpr int kWeekdayTextCapacity = 100;

const char kMonthlyDays[] = "MONTHLY-DAYS";
const char kMonthlyWeekdays[] = "MONTHLY-WEEKDAYS";
const char kYearlyDates[] = "YEARLY-DATES";
const char kItem[] = "ITEM";

// The first ten children count by position, whatever their names, so that
// an editor's slot i stays slot i; only ITEM rows fill their slot.
template <typename FILL>
void ReadListRows(XML_ELEMENT* element, const char* listName, FILL fill) {
    XML_ELEMENT* list = element->FindChild(listName);
    // A missing list is no error: the slots keep what they held, such as the defaults of a new
    // timer.
    if (list == nullptr) return;
    int slot = 0;
    for (XML_ELEMENT* row = list->FirstChild(); row != nullptr && slot < TimerListSlots;
         row = row->NextSibling(), ++slot) {
        if (row->CompareElementName(kItem) == 0) fill(row, slot);
    }
}

XML_RESULT AddItem(XML_ELEMENT* list, XML_ELEMENT** item) {
    return list->AddChild(kItem, item);
}

}  // namespace

int EVENT_TIMER::GetAttributeText(int32_t id, char* buffer, int capacity) {
    if (EVENT::GetAttributeText(id, buffer, capacity) == 0) return 0;
    const TIMER_SCHEDULE& s = schedule_;
    switch (id) {
    case TimerAttrDateFrom: FormatDateText(&s.dateFrom, buffer, capacity); return 0;
    case TimerAttrDateTo: FormatDateText(&s.dateTo, buffer, capacity); return 0;
    case TimerAttrDayMode: IntToString(s.dayMode, buffer, capacity); return 0;
    case TimerAttrDays: IntToString(s.days, buffer, capacity); return 0;
    case TimerAttrFrameMode: IntToString(s.frameMode, buffer, capacity); return 0;
    case TimerAttrTimeFix: FormatTimeText(&s.timeFix, buffer, capacity); return 0;
    case TimerAttrTimeFrom: FormatTimeText(&s.timeFrom, buffer, capacity); return 0;
    case TimerAttrTimeMode: IntToString(s.timeMode, buffer, capacity); return 0;
    case TimerAttrTimeRepCount: IntToString(s.timeRepCount, buffer, capacity); return 0;
    case TimerAttrTimeRepUnit: TimeUnitName(s.timeRepUnit, buffer, capacity); return 0;
    case TimerAttrTimeTo: FormatTimeText(&s.timeTo, buffer, capacity); return 0;
    case TimerAttrWeekdays: FormatWeekdayFlags(s.weekdays, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int EVENT_TIMER::SetAttributeByName(const char* name, const char* text) {
    int result = EVENT::SetAttributeByName(name, text);
    // Only AttributeUnknown passes the name on; any other answer of the base class, an error
    // included, is final.
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(TimerAttributeTable, TimerAttributeTableCount, name, text);
}

int EVENT_TIMER::SetAttributeText(int32_t id, const char* text) {
    int result = EVENT::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    TIMER_SCHEDULE& s = schedule_;
    switch (id) {
    case TimerAttrDateFrom: ParseDateText(text, &s.dateFrom); return 0;
    case TimerAttrDateTo: ParseDateText(text, &s.dateTo); return 0;
    case TimerAttrDayMode: s.dayMode = ToLong(text); return 0;
    case TimerAttrDays: s.days = ToLong(text); return 0;
    case TimerAttrFrameMode: s.frameMode = ToLong(text); return 0;
    case TimerAttrTimeFix: ParseTimeText(text, &s.timeFix); return 0;
    case TimerAttrTimeFrom: ParseTimeText(text, &s.timeFrom); return 0;
    case TimerAttrTimeMode: s.timeMode = ToLong(text); return 0;
    case TimerAttrTimeRepCount: s.timeRepCount = ToLong(text); return 0;
    case TimerAttrTimeRepUnit: s.timeRepUnit = TimeUnitValue(text); return 0;
    case TimerAttrTimeTo: ParseTimeText(text, &s.timeTo); return 0;
    case TimerAttrWeekdays: s.weekdays = ParseWeekdayFlags(text); return 0;
    default: return AttributeUnknown;
    }
}

int EVENT_TIMER::LoadFromElement(XML_ELEMENT* element) {
    int result = EVENT::LoadFromElement(element);
    // The lists below are searched for in the element, so a null one has to leave here with the
    // base class's answer.
    if (result < 0 || element == nullptr) return result;
    TIMER_SCHEDULE& s = schedule_;
    ReadListRows(element, kMonthlyDays, [&s](XML_ELEMENT* row, int slot) {
        // A row without Day stores 0, the value SaveLists takes for an empty slot.
        s.monthDays[slot] = row->AttributeInt("Day", 0);
    });
    ReadListRows(element, kMonthlyWeekdays, [&s](XML_ELEMENT* row, int slot) {
        char day[kWeekdayTextCapacity];
        // The defaults make a bare ITEM the first Monday of the month.
        row->AttributeText("Day", "Monday", day, sizeof day);
        s.monthWeekdayFlags[slot] = ParseWeekdayFlags(day);
        s.monthWeekdayIndexes[slot] = row->AttributeInt("Index", 1);
    });
    ReadListRows(element, kYearlyDates, [&s](XML_ELEMENT* row, int slot) {
        s.yearMonths[slot] = row->AttributeInt("Month", 0);
        s.yearDays[slot] = row->AttributeInt("Day", 0);
    });
    return 0;
}

int EVENT_TIMER::SaveToElement(XML_ELEMENT* element) {
    if (element == nullptr) return 0;
    element->SetName("TIMER");
    int result = EVENT::SaveToElement(element);
    // Only negative results are failures; the first one ends the save and is passed up.
    if (result < 0) return result;
    result = SaveAttributeTable(element, TimerAttributeTable, TimerAttributeTableCount);
    if (result < 0) return result;
    return SaveLists(element);
}

// Writes each list element even when it has no rows, and skips slots that hold a 0. Rows therefore
// close up: month days 1, 0, 15 come back in slots 0 and 1. Once a call fails, the negative result
// ends the loops and skips the remaining steps, so list and item are not used after a failed
// AddChild.
int EVENT_TIMER::SaveLists(XML_ELEMENT* element) {
    const TIMER_SCHEDULE& s = schedule_;
    XML_ELEMENT* list = nullptr;
    XML_ELEMENT* item = nullptr;
    int result = element->AddChild(kMonthlyDays, &list);
    for (int i = 0; result >= 0 && i < TimerListSlots; ++i) {
        if (s.monthDays[i] == 0) continue;
        result = AddItem(list, &item);
        if (result >= 0) result = item->AddAttributeWithInt("Day", s.monthDays[i]);
    }
    if (result >= 0) result = element->AddChild(kMonthlyWeekdays, &list);
    for (int i = 0; result >= 0 && i < TimerListSlots; ++i) {
        if (s.monthWeekdayFlags[i] == 0 || s.monthWeekdayIndexes[i] == 0) continue;
        char day[kWeekdayTextCapacity];
        FormatWeekdayFlags(s.monthWeekdayFlags[i], day, sizeof day);
        result = AddItem(list, &item);
        if (result >= 0) result = item->AddAttributeWithValue("Day", day);
        if (result >= 0) result = item->AddAttributeWithInt("Index", s.monthWeekdayIndexes[i]);
    }
    if (result >= 0) result = element->AddChild(kYearlyDates, &list);
    for (int i = 0; result >= 0 && i < TimerListSlots; ++i) {
        if (s.yearMonths[i] == 0 || s.yearDays[i] == 0) continue;
        result = AddItem(list, &item);
        if (result >= 0) result = item->AddAttributeWithInt("Month", s.yearMonths[i]);
        if (result >= 0) result = item->AddAttributeWithInt("Day", s.yearDays[i]);
    }
    return result < 0 ? result : 0;
}

void EVENT_TIMER::ListOutputVariables(char* buffer, int capacity) {
    // AppendOutputVariable adds to the text in the buffer, so old content has to go first.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "TotalTimesFired", VarLong);
}

bool EVENT_TIMER::QuietUntil(const DATE_TIME& now, DATE_TIME* until) {
    if (IsActive() == 0) {
        *until = kQuietForever;
        return true;
    }
    DATE_TIME second = now;
    // Cut to the whole second, as CheckEvent does, so that both judge the same moment.
    second.millisecond = 0;
    // The last slot counts only after a firing since Reset: Reset clears the fire count and leaves
    // lastSlot_ as it was.
    return FindScheduleQuietEnd(&schedule_, &second, FireCount() > 0 ? &lastSlot_ : nullptr, until) != 0;
}

int EVENT_TIMER::CheckEvent(RUN_CONTEXT* context) {
    if (IsActive() == 0) return EventNotFired;
    DATE_TIME now;
    PassLocalNow(&now);
    now.millisecond = 0;
    DATE_TIME slot;
    if (!FindScheduleSlot(&schedule_, &now, &slot)) return EventNotFired;
    // One firing per slot: the checks of later ticks within it find it taken.
    if (FireCount() > 0 && CompareDateTimes(&slot, &lastSlot_) == 0) return EventNotFired;
    // Remembered before counting, so FireCount() > 0 implies that lastSlot_ holds a real slot.
    // With 30-minute slots from 08:00, a first check at 08:45 fires, 08:59:59 finds the same slot
    // taken and 09:00:00 fires again.
    lastSlot_ = slot;
    // The count grows with or without a context; only the output variable depends on one.
    const int32_t count = CountFiring();
    if (context != nullptr && CreateVarsFlag() != 0)
        context->SetOutputLong(Qualifier(), "TotalTimesFired", count);
    ReportRun(1, "TimerFired", context);
    return EventFired;
}
