/*
 * Holds the settings for starting, stopping or querying a service and converts them between
 * members, text and XML. Attribute calls go to THREADED_ACTION first, and only an id or name
 * unknown there is looked up here. Names are mapped to ids by one table, which serves both setting
 * by name and saving, so the two agree on the XML form. Two free functions turn a state number
 * into its name and a count with a unit into milliseconds.
 */
#include "actions/service_control.h"

#include "engine/keywords.h"
#include "engine/variable.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// A new attribute needs a row here and a case in both GetAttributeText and SetAttributeText. Mode
// is written as an XML attribute, the others as child elements.
const ATTRIBUTE_ENTRY kServiceControlTable[] = {
    {"DisplayName", ServiceAttrDisplayName, AttributeAsChild},
    {"Mode", ServiceAttrMode, AttributeAsXmlAttribute},
    {"ServiceName", ServiceAttrServiceName, AttributeAsChild},
    {"TimeoutTime", ServiceAttrTimeoutTime, AttributeAsChild},
    {"TimeoutUnit", ServiceAttrTimeoutUnit, AttributeAsChild},
};
constexpr int kServiceControlTableCount = sizeof kServiceControlTable / sizeof kServiceControlTable[0];

const NAME_VALUE kModeNames[] = {{"start", ServiceModeStart}, {"status", ServiceModeStatus}, {"stop", ServiceModeStop}};
constexpr int kModeNameCount = sizeof kModeNames / sizeof kModeNames[0];

// The numbers are the Win32 service states. The row with 0 must stay last, as it ends the search
// and supplies the name for unknown states.
const VALUE_NAME kServiceStateNames[] = {
    {1, "Stopped"}, {2, "StartPending"}, {3, "StopPending"}, {4, "Running"},
    {5, "ContinuePending"}, {6, "PausePending"}, {7, "Paused"}, {0, "Unknown"},
};

constexpr int64_t kOneWeekMs = 604800000;
// The largest value a uint32_t can hold.
constexpr int64_t kMaxWaitMs = 4294967295LL;

}  // namespace

// State 4 gives "Running"; 9 matches no row, so the loop stops at the 0 row and gives "Unknown".
const char* ServiceStateName(int32_t state) {
    const VALUE_NAME* row = kServiceStateNames;
    while (row->value != 0 && row->value != state) ++row;
    return row->name;
}

// Two minutes give 120000. Fifty days would be 4320000000, above the 32-bit limit, and are cut to
// 4294967295.
uint32_t ServiceTimeoutMs(int32_t count, int32_t unit) {
    int64_t ms = 0;
    switch (unit) {
    // Widened before multiplying, since 3000000 seconds already exceed 32 signed bits in
    // milliseconds.
    case UnitSeconds: ms = static_cast<int64_t>(count) * 1000; break;
    case UnitMinutes: ms = static_cast<int64_t>(count) * 60000; break;
    case UnitHours: ms = static_cast<int64_t>(count) * 3600000; break;
    case UnitDays: ms = static_cast<int64_t>(count) * 86400000; break;
    case UnitWeeks:
    case UnitMonths:
    case UnitQuarters:
    // From weeks upwards the count is ignored and the time is one week.
    case UnitYears: ms = kOneWeekMs; break;
    default: ms = 1000; break;
    }
    // Must come before the conversion, which would turn -5000 into a wait of weeks.
    if (ms < 0) return 0;
    if (ms > kMaxWaitMs) return static_cast<uint32_t>(kMaxWaitMs);
    return static_cast<uint32_t>(ms);
}

ACTION_SERVICE_CONTROL::ACTION_SERVICE_CONTROL(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {}

ACTION_SERVICE_CONTROL::~ACTION_SERVICE_CONTROL() {
    ReleaseString(serviceName_);
    ReleaseString(displayName_);
}

int ACTION_SERVICE_CONTROL::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case ServiceAttrServiceName: CopyBounded(buffer, serviceName_, capacity); return 0;
    case ServiceAttrDisplayName: CopyBounded(buffer, displayName_, capacity); return 0;
    case ServiceAttrMode: EnumNameByValue(mode_, kModeNames, kModeNameCount, buffer, capacity); return 0;
    case ServiceAttrTimeoutTime: IntToString(timeoutTime_, buffer, capacity); return 0;
    case ServiceAttrTimeoutUnit: TimeUnitName(timeoutUnit_, buffer, capacity); return 0;
    // The buffer is emptied for an unknown id too, so the caller finds no stale text.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_SERVICE_CONTROL::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kServiceControlTable, kServiceControlTableCount, name, text);
}

int ACTION_SERVICE_CONTROL::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case ServiceAttrServiceName: return StoreText(&serviceName_, text);
    case ServiceAttrDisplayName: return StoreText(&displayName_, text);
    // The result is 0 whatever the name lookup yields, so a return of 0 does not prove that the
    // text was a known mode.
    case ServiceAttrMode: mode_ = EnumValueByName(kModeNames, kModeNameCount, text); return 0;
    case ServiceAttrTimeoutTime: timeoutTime_ = ToLong(text); return 0;
    case ServiceAttrTimeoutUnit: timeoutUnit_ = TimeUnitValue(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_SERVICE_CONTROL::SaveToElement(XML_ELEMENT* element) {
    element->SetName("SERVICE-CONTROL");
    int result = THREADED_ACTION::SaveToElement(element);
    // A failure in the base class ends the save before this class adds its own attributes.
    if (result < 0) return result;
    return SaveAttributeTable(element, kServiceControlTable, kServiceControlTableCount);
}

void ACTION_SERVICE_CONTROL::ListOutputVariables(char* buffer, int capacity) {
    // Cleared first, because the next call appends to what the buffer holds.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "ServiceState", VarString);
}
