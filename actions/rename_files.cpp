/*
 * Keeps the settings of the rename action and carries them between XML, attribute text and memory
 * for the worker to read. An attribute call goes to THREADED_ACTION first, and only an id or name
 * unknown there reaches the walk attributes. The directory and pattern lists have no attribute id
 * here; they come and go only with the whole element.
 */
#include "actions/rename_files.h"

#include "engine/keywords.h"
#include "engine/variable.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

const ATTRIBUTE_ENTRY kRenameFilesTable[] = {
    {"DeltaTime", WalkAttrDeltaTime, AttributeAsChild},
    {"DeltaUnit", WalkAttrDeltaUnit, AttributeAsChild},
    {"OlderThanDelta", WalkAttrOlderThanDelta, AttributeAsChild},
    {"SubDirs", WalkAttrSubDirs, AttributeAsChild},
    {"YoungerThanDelta", WalkAttrYoungerThanDelta, AttributeAsChild},
};
constexpr int kRenameFilesTableCount = sizeof kRenameFilesTable / sizeof kRenameFilesTable[0];

}  // namespace

// A FILE element with Old *.txt and New *.bak is held as one row, the two patterns parted by a
// tab. FindNewName splits at that tab, so Old must stay the first column.
const LIST_ATTRIBUTE RenamePatternsList = {"FILES", "FILE", "Old\tNew"};

ACTION_RENAME_FILES::ACTION_RENAME_FILES(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {}

ACTION_RENAME_FILES::~ACTION_RENAME_FILES() {
    ReleaseString(directories_);
    ReleaseString(patterns_);
}

int ACTION_RENAME_FILES::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    if (walk_.Get(id, buffer, capacity) == 0) return 0;
    // An id unknown to both still leaves a terminated, empty text in the buffer.
    CopyBounded(buffer, "", capacity);
    return AttributeUnknown;
}

int ACTION_RENAME_FILES::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kRenameFilesTable, kRenameFilesTableCount, name, text);
}

int ACTION_RENAME_FILES::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    return walk_.Set(id, text);
}

int ACTION_RENAME_FILES::LoadFromElement(XML_ELEMENT* element) {
    int result = THREADED_ACTION::LoadFromElement(element);
    if (result < 0) return result;
    result = LoadListAttribute(element, ListedDirectoriesList, &directories_);
    // A failure here returns before the patterns are read, so patterns_ keeps what it held.
    if (result < 0) return result;
    return LoadListAttribute(element, RenamePatternsList, &patterns_);
}

int ACTION_RENAME_FILES::SaveToElement(XML_ELEMENT* element) {
    // The calls below fix the order of the children: those of the base, the walk attributes in
    // table order, then DIRECTORIES and FILES.
    element->SetName("RENAME-FILES");
    int result = THREADED_ACTION::SaveToElement(element);
    if (result < 0) return result;
    result = SaveAttributeTable(element, kRenameFilesTable, kRenameFilesTableCount);
    if (result < 0) return result;
    result = SaveListAttribute(element, ListedDirectoriesList, directories_);
    if (result < 0) return result;
    return SaveListAttribute(element, RenamePatternsList, patterns_);
}

void ACTION_RENAME_FILES::Kill() { EndWorker(); }

void ACTION_RENAME_FILES::ListOutputVariables(char* buffer, int capacity) {
    // The buffer must start empty because the calls below append. The names must stay equal to
    // those that StoreOutputs sets.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "FilesRenamed", VarLong);
    AppendOutputVariable(buffer, capacity, "FilesNotRenamed", VarLong);
}
