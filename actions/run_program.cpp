/*
 * Holds the settings of a program start and moves them between text, stored fields and XML.
 * Reading and setting an attribute ask the base class first and go on only at AttributeUnknown;
 * names are resolved through kRunTable, which also drives saving, while ids go to a switch. The
 * texts are owned copies, released in the destructor, and RunWorker reads the same fields on the
 * worker thread.
 */
#include "actions/run_program.h"

#include "engine/keywords.h"
#include "engine/variable.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

const ATTRIBUTE_ENTRY kRunTable[] = {
    {"Application", RunAttrApplication, AttributeAsChild},
    {"Mode", RunAttrMode, AttributeAsChild},
    {"Parameters", RunAttrParameters, AttributeAsChild},
    {"Prio", RunAttrPrio, AttributeAsChild},
    {"WorkPath", RunAttrWorkPath, AttributeAsChild},
};
constexpr int kRunTableCount = sizeof kRunTable / sizeof kRunTable[0];

// The names used in the XML against the numbers stored in prio_; a new action starts with 3,
// "standard".
const NAME_VALUE kPrioNames[] = {{"high", 2}, {"idle", 4}, {"realtime", 1}, {"standard", 3}};
constexpr int kPrioNameCount = sizeof kPrioNames / sizeof kPrioNames[0];

const NAME_VALUE kModeNames[] = {{"continue", RunModeContinue}, {"wait", RunModeWait}};
constexpr int kModeNameCount = sizeof kModeNames / sizeof kModeNames[0];

}  // namespace

ACTION_RUN::ACTION_RUN(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {}

ACTION_RUN::~ACTION_RUN() {
    ReleaseString(application_);
    ReleaseString(parameters_);
    ReleaseString(workPath_);
}

int ACTION_RUN::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case RunAttrApplication: CopyBounded(buffer, application_, capacity); return 0;
    case RunAttrParameters: CopyBounded(buffer, parameters_, capacity); return 0;
    case RunAttrWorkPath: CopyBounded(buffer, workPath_, capacity); return 0;
    case RunAttrPrio: EnumNameByValue(prio_, kPrioNames, kPrioNameCount, buffer, capacity); return 0;
    case RunAttrMode: EnumNameByValue(mode_, kModeNames, kModeNameCount, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_RUN::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    // Any result but AttributeUnknown, failure included, is the base class's final answer.
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kRunTable, kRunTableCount, name, text);
}

int ACTION_RUN::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case RunAttrApplication: return StoreText(&application_, text);
    case RunAttrParameters: return StoreText(&parameters_, text);
    case RunAttrWorkPath: return StoreText(&workPath_, text);
    case RunAttrPrio: prio_ = EnumValueByName(kPrioNames, kPrioNameCount, text); return 0;
    // A name that is not in the table gives 0, which is none of the listed values; RunWorker's
    // test for RunModeWait then fails, so an unknown mode does not wait.
    case RunAttrMode: mode_ = EnumValueByName(kModeNames, kModeNameCount, text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_RUN::SaveToElement(XML_ELEMENT* element) {
    element->SetName("RUN");
    int result = THREADED_ACTION::SaveToElement(element);
    // Only a negative result stops the save; the base class's children come before those of the
    // table.
    if (result < 0) return result;
    return SaveAttributeTable(element, kRunTable, kRunTableCount);
}

void ACTION_RUN::ListOutputVariables(char* buffer, int capacity) {
    // Emptied first because AppendOutputVariable adds to what the buffer holds.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "ExitCode", VarLong);
}
