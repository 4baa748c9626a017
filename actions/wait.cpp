/*
 * Keeps the settings of a wait and starts it; the checking is done in Poll. Attribute text is
 * offered to the base class first, then goes through a table from name to id, and ends as typed
 * fields. Execute turns time_ and unit_ into a fixed deadline and sets state_ to PollBusy; until
 * then, and again after Reset, Poll only answers PollEnd. The mode and the paths are read afresh
 * at each poll, while the deadline stays as Execute set it.
 */
#include "actions/wait.h"

#include "engine/keywords.h"
#include "engine/time_units.h"
#include "foundation/clock.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// Setting by name and saving both use these rows, so a new attribute needs a row here as well as a
// case in both switches below.
const ATTRIBUTE_ENTRY kWaitTable[] = {
    {"Directory", WaitAttrDirectory, AttributeAsChild},
    {"File", WaitAttrFile, AttributeAsChild},
    {"FileSizeActive", WaitAttrFileSizeActive, AttributeAsChild},
    {"FileSizeTime", WaitAttrFileSizeTime, AttributeAsChild},
    {"FileSizeUnit", WaitAttrFileSizeUnit, AttributeAsChild},
    {"Mode", WaitAttrMode, AttributeAsChild},
    {"Time", WaitAttrTime, AttributeAsChild},
    {"Unit", WaitAttrUnit, AttributeAsChild},
};
constexpr int kWaitTableCount = sizeof kWaitTable / sizeof kWaitTable[0];

}  // namespace

// Rows are ordered by name, not by value: direxist is 3 and fixtime is 1. The table is visible
// outside this file because WriteOutputs turns the mode back into its name with it.
const NAME_VALUE WaitModeTable[] = {
    {"direxist", WaitDirExist},
    {"fileexist", WaitFileExist},
    {"fixtime", WaitFixTime},
};
const int WaitModeTableCount = sizeof WaitModeTable / sizeof WaitModeTable[0];

// The object has one deadline and one watch, so two overlapping runs would overwrite each other's
// wait.
ACTION_WAIT::ACTION_WAIT(OBJECT_OWNER* owner) : ACTION(owner) { SetRunsOneAtATime(); }

// Both strings belong to this object; either is still null when its attribute was never set.
ACTION_WAIT::~ACTION_WAIT() {
    ReleaseString(file_);
    ReleaseString(directory_);
}

int ACTION_WAIT::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case WaitAttrMode: EnumNameByValue(mode_, WaitModeTable, WaitModeTableCount, buffer, capacity); return 0;
    case WaitAttrTime: IntToString(time_, buffer, capacity); return 0;
    case WaitAttrUnit: TimeUnitName(unit_, buffer, capacity); return 0;
    case WaitAttrFileSizeActive: IntToString(fileSizeActive_, buffer, capacity); return 0;
    case WaitAttrFileSizeTime: IntToString(fileSizeTime_, buffer, capacity); return 0;
    case WaitAttrFileSizeUnit: TimeUnitName(fileSizeUnit_, buffer, capacity); return 0;
    case WaitAttrFile: CopyBounded(buffer, file_, capacity); return 0;
    case WaitAttrDirectory: CopyBounded(buffer, directory_, capacity); return 0;
    // An unknown id still leaves an empty text, so the caller never reads an unset buffer.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_WAIT::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kWaitTable, kWaitTableCount, name, text);
}

int ACTION_WAIT::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    // The return is 0 whatever the name. A mode outside the table matches no condition in Poll, so
    // such a wait runs to its deadline and ends with ResultTimeout.
    case WaitAttrMode: mode_ = EnumValueByName(WaitModeTable, WaitModeTableCount, text); return 0;
    case WaitAttrTime: time_ = ToLong(text); return 0;
    case WaitAttrUnit: unit_ = TimeUnitValue(text); return 0;
    case WaitAttrFileSizeActive: fileSizeActive_ = ToLong(text); return 0;
    case WaitAttrFileSizeTime: fileSizeTime_ = ToLong(text); return 0;
    case WaitAttrFileSizeUnit: fileSizeUnit_ = TimeUnitValue(text); return 0;
    case WaitAttrFile: return StoreText(&file_, text);
    case WaitAttrDirectory: return StoreText(&directory_, text);
    default: return AttributeUnknown;
    }
}

int ACTION_WAIT::SaveToElement(XML_ELEMENT* element) {
    element->SetName("WAIT");
    int result = ACTION::SaveToElement(element);
    // A failure of the base class ends the save before any attribute of the wait is added.
    if (result < 0) return result;
    return SaveAttributeTable(element, kWaitTable, kWaitTableCount);
}

// Must name the same variables under the same modes as WriteOutputs, since this list announces
// what that method writes.
void ACTION_WAIT::ListOutputVariables(char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "Mode", VarString);
    AppendOutputVariable(buffer, capacity, "Time", VarLong);
    AppendOutputVariable(buffer, capacity, "Unit", VarString);
    if (mode_ == WaitFileExist) {
        AppendOutputVariable(buffer, capacity, "File", VarString);
        AppendOutputVariable(buffer, capacity, "WatchTime", VarLong);
        AppendOutputVariable(buffer, capacity, "WatchUnit", VarString);
    }
    if (mode_ == WaitDirExist) AppendOutputVariable(buffer, capacity, "Folder", VarString);
}

int ACTION_WAIT::Reset() {
    OBJECT::Reset();
    state_ = PollEnd;
    return 0;
}

void ACTION_WAIT::Kill() {}

void ACTION_WAIT::Execute(RUN_CONTEXT* context) {
    // The deadline is taken before the base class runs, so time spent there counts as part of the
    // wait. With Time 10 in seconds, a start at 12:00:00 gives 12:00:10.
    GetLocalNow(&deadline_);
    AddTimeUnits(&deadline_, unit_, time_);
    ACTION::Execute(context);
    // A run that was cut short may have left a watch open; without this its old size and watch
    // deadline would count for the new run.
    watching_ = 0;
    state_ = PollBusy;
}
