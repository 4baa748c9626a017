/*
 * Translates the settings of the copy action between three forms: XML elements, attribute text and
 * the fields the worker reads. Scalar settings go through kCopyFilesTable, which ties an element
 * name to an id, and through the two switches on that id. The three lists are kept as plain text
 * and go through their LIST_ATTRIBUTE descriptions. Attribute calls ask the base class first and
 * handle here what it does not know. A new scalar setting therefore needs a table row and a case
 * in both switches.
 */
#include "actions/copy_files.h"

#include "engine/keywords.h"
#include "engine/variable.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// The rows are saved in this order, which the element test compares name by name.
const ATTRIBUTE_ENTRY kCopyFilesTable[] = {
    {"DeltaTime", CopyAttrDeltaTime, AttributeAsChild},
    {"DeltaUnit", CopyAttrDeltaUnit, AttributeAsChild},
    {"DestExistsNot", CopyAttrDestExistsNot, AttributeAsChild},
    {"EmptyDirs", CopyAttrEmptyDirs, AttributeAsChild},
    {"NewerThanDest", CopyAttrNewerThanDest, AttributeAsChild},
    {"OlderThanDelta", CopyAttrOlderThanDelta, AttributeAsChild},
    {"SubDirs", CopyAttrSubDirs, AttributeAsChild},
    {"YoungerThanDelta", CopyAttrYoungerThanDelta, AttributeAsChild},
};
constexpr int kCopyFilesTableCount = sizeof kCopyFilesTable / sizeof kCopyFilesTable[0];

}  // namespace

// The tab separates the columns of a row. The worker splits directories_ the same way: a newline
// between rows, a tab between source and destination.
const LIST_ATTRIBUTE CopyDirectoriesList = {"DIRECTORIES", "DIR", "Source\tDest"};
const LIST_ATTRIBUTE CopyIncludesList = {"INCLUDES", "FILE", "Name"};
const LIST_ATTRIBUTE CopyExcludesList = {"EXCLUDES", "FILE", "Name"};

ACTION_COPY_FILES::~ACTION_COPY_FILES() {
    ReleaseString(directories_);
    ReleaseString(includes_);
    ReleaseString(excludes_);
}

int ACTION_COPY_FILES::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case CopyAttrNewerThanDest: IntToString(newerThanDest_, buffer, capacity); return 0;
    case CopyAttrDestExistsNot: IntToString(destExistsNot_, buffer, capacity); return 0;
    case CopyAttrYoungerThanDelta: IntToString(youngerThanDelta_, buffer, capacity); return 0;
    case CopyAttrOlderThanDelta: IntToString(olderThanDelta_, buffer, capacity); return 0;
    case CopyAttrSubDirs: IntToString(subDirs_, buffer, capacity); return 0;
    case CopyAttrDeltaTime: IntToString(deltaTime_, buffer, capacity); return 0;
    // The unit goes out as its name, which TimeUnitValue turns back into the number in
    // SetAttributeText.
    case CopyAttrDeltaUnit: TimeUnitName(deltaUnit_, buffer, capacity); return 0;
    case CopyAttrEmptyDirs: IntToString(emptyDirs_, buffer, capacity); return 0;
    // The caller gets an empty text rather than whatever its buffer held before.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_COPY_FILES::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kCopyFilesTable, kCopyFilesTableCount, name, text);
}

int ACTION_COPY_FILES::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case CopyAttrNewerThanDest: newerThanDest_ = ToLong(text); return 0;
    case CopyAttrDestExistsNot: destExistsNot_ = ToLong(text); return 0;
    case CopyAttrYoungerThanDelta: youngerThanDelta_ = ToLong(text); return 0;
    case CopyAttrOlderThanDelta: olderThanDelta_ = ToLong(text); return 0;
    case CopyAttrSubDirs: subDirs_ = ToLong(text); return 0;
    case CopyAttrDeltaTime: deltaTime_ = ToLong(text); return 0;
    case CopyAttrDeltaUnit: deltaUnit_ = TimeUnitValue(text); return 0;
    case CopyAttrEmptyDirs: emptyDirs_ = ToLong(text); return 0;
    default: return AttributeUnknown;
    }
}

// Stops at the first negative result, so a failed load can leave the earlier lists loaded and the
// later ones as they were.
int ACTION_COPY_FILES::LoadFromElement(XML_ELEMENT* element) {
    int result = THREADED_ACTION::LoadFromElement(element);
    if (result < 0) return result;
    // The loaded strings belong to this object from here on; the destructor releases them.
    result = LoadListAttribute(element, CopyDirectoriesList, &directories_);
    if (result < 0) return result;
    result = LoadListAttribute(element, CopyIncludesList, &includes_);
    if (result < 0) return result;
    return LoadListAttribute(element, CopyExcludesList, &excludes_);
}

int ACTION_COPY_FILES::SaveToElement(XML_ELEMENT* element) {
    element->SetName("COPY-FILES");
    // The base class writes first, so its part precedes the scalar settings and the lists in the
    // element.
    int result = THREADED_ACTION::SaveToElement(element);
    if (result < 0) return result;
    result = SaveAttributeTable(element, kCopyFilesTable, kCopyFilesTableCount);
    if (result < 0) return result;
    result = SaveListAttribute(element, CopyDirectoriesList, directories_);
    if (result < 0) return result;
    result = SaveListAttribute(element, CopyIncludesList, includes_);
    if (result < 0) return result;
    return SaveListAttribute(element, CopyExcludesList, excludes_);
}

void ACTION_COPY_FILES::ListOutputVariables(char* buffer, int capacity) {
    // The calls below append to the text already there, so it must start empty. Names and types
    // have to agree with what StoreOutputs writes.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "ProtocolFile", VarString);
    AppendOutputVariable(buffer, capacity, "TotalFilesCopied", VarLong);
    AppendOutputVariable(buffer, capacity, "FilesNotCopied", VarLong);
    AppendOutputVariable(buffer, capacity, "TotalKbCopied", VarLong);
    AppendOutputVariable(buffer, capacity, "TotalMbCopied", VarLong);
    AppendOutputVariable(buffer, capacity, "FileNamesNotCopied", VarString);
    AppendOutputVariable(buffer, capacity, "FileNamesCopied", VarString);
}
