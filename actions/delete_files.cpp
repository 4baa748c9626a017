/*
 * Keeps the settings of the delete action and moves them between text, XML and members. Attribute
 * calls ask THREADED_ACTION first and go on only when it answers AttributeUnknown. The two
 * empty-directory flags are handled here, while the walk attributes go to walk_. The three row
 * lists bypass the attribute ids: they are loaded and saved whole, as strings that the action owns
 * and the worker later reads.
 */
#include "actions/delete_files.h"

#include "engine/keywords.h"
#include "engine/variable.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// Setting by name and saving to XML both run over this table. A new id also needs a case in
// GetAttributeText and SetAttributeText, unless walk_ handles it.
const ATTRIBUTE_ENTRY kDeleteFilesTable[] = {
    {"DeleteEmptyDirs", DeleteAttrDeleteEmptyDirs, AttributeAsChild},
    {"DeleteEmptySubDirs", DeleteAttrDeleteEmptySubDirs, AttributeAsChild},
    {"DeltaTime", WalkAttrDeltaTime, AttributeAsChild},
    {"DeltaUnit", WalkAttrDeltaUnit, AttributeAsChild},
    {"OlderThanDelta", WalkAttrOlderThanDelta, AttributeAsChild},
    {"SubDirs", WalkAttrSubDirs, AttributeAsChild},
    {"YoungerThanDelta", WalkAttrYoungerThanDelta, AttributeAsChild},
};
constexpr int kDeleteFilesTableCount = sizeof kDeleteFilesTable / sizeof kDeleteFilesTable[0];

}  // namespace

// Load and save share this constant and the next, so the element names written are the ones read
// back.
const LIST_ATTRIBUTE DeleteIncludesList = {"INCLUDES", "FILE", "Name"};
const LIST_ATTRIBUTE DeleteExcludesList = {"EXCLUDES", "FILE", "Name"};

ACTION_DELETE_FILES::ACTION_DELETE_FILES(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {}

ACTION_DELETE_FILES::~ACTION_DELETE_FILES() {
    // The action owns these three strings; each is still null here if no load filled it.
    ReleaseString(directories_);
    ReleaseString(includes_);
    ReleaseString(excludes_);
}

int ACTION_DELETE_FILES::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case DeleteAttrDeleteEmptyDirs: IntToString(deleteEmptyDirs_, buffer, capacity); return 0;
    case DeleteAttrDeleteEmptySubDirs: IntToString(deleteEmptySubDirs_, buffer, capacity); return 0;
    default: break;
    }
    // A result of 0 means walk_ knew the id and the buffer is filled. Otherwise the caller gets an
    // empty string along with AttributeUnknown.
    if (walk_.Get(id, buffer, capacity) == 0) return 0;
    CopyBounded(buffer, "", capacity);
    return AttributeUnknown;
}

int ACTION_DELETE_FILES::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kDeleteFilesTable, kDeleteFilesTableCount, name, text);
}

int ACTION_DELETE_FILES::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    // The number is kept as given; the worker only compares it with 0, so 2 or -1 turns the option
    // on just as 1 does.
    case DeleteAttrDeleteEmptyDirs: deleteEmptyDirs_ = ToLong(text); return 0;
    case DeleteAttrDeleteEmptySubDirs: deleteEmptySubDirs_ = ToLong(text); return 0;
    default: return walk_.Set(id, text);
    }
}

int ACTION_DELETE_FILES::LoadFromElement(XML_ELEMENT* element) {
    int result = THREADED_ACTION::LoadFromElement(element);
    if (result < 0) return result;
    // A negative result ends the load at once, and lists read before the failure stay in their
    // members.
    result = LoadListAttribute(element, ListedDirectoriesList, &directories_);
    if (result < 0) return result;
    result = LoadListAttribute(element, DeleteIncludesList, &includes_);
    if (result < 0) return result;
    return LoadListAttribute(element, DeleteExcludesList, &excludes_);
}

int ACTION_DELETE_FILES::SaveToElement(XML_ELEMENT* element) {
    element->SetName("DELETE-FILES");
    int result = THREADED_ACTION::SaveToElement(element);
    if (result < 0) return result;
    result = SaveAttributeTable(element, kDeleteFilesTable, kDeleteFilesTableCount);
    if (result < 0) return result;
    result = SaveListAttribute(element, ListedDirectoriesList, directories_);
    if (result < 0) return result;
    result = SaveListAttribute(element, DeleteIncludesList, includes_);
    if (result < 0) return result;
    return SaveListAttribute(element, DeleteExcludesList, excludes_);
}

void ACTION_DELETE_FILES::ListOutputVariables(char* buffer, int capacity) {
    // The appends below add to what the buffer already holds, so it has to start as an empty
    // string. The names must match those that StoreOutputs sets after a run.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "TotalFilesDeleted", VarLong);
    AppendOutputVariable(buffer, capacity, "FilesNotDeleted", VarLong);
    AppendOutputVariable(buffer, capacity, "TotalKbDeleted", VarLong);
    AppendOutputVariable(buffer, capacity, "TotalMbDeleted", VarLong);
}
