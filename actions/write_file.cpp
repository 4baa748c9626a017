/*
 * Converts the settings of a file write (path, text and mode) between their text form and the
 * fields of the action, and names its outputs. Reading and setting ask the base class first and
 * handle only the ids it does not know; setting by name goes through a table that saving uses as
 * well. The path and the text are strings the object owns.
 */
#include "actions/write_file.h"

#include "engine/keywords.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// Mode is kept as an XML attribute of the element, File and Text as child elements.
const ATTRIBUTE_ENTRY kWriteFileTable[] = {
    {"File", WriteFileAttrFile, AttributeAsChild},
    {"Mode", WriteFileAttrMode, AttributeAsXmlAttribute},
    {"Text", WriteFileAttrText, AttributeAsChild},
};
constexpr int kWriteFileTableCount = sizeof kWriteFileTable / sizeof kWriteFileTable[0];

const NAME_VALUE kModeNames[] = {{"append", WriteFileAppend}, {"create", WriteFileCreate}};
constexpr int kModeNameCount = sizeof kModeNames / sizeof kModeNames[0];

}  // namespace

ACTION_WRITE_FILE::~ACTION_WRITE_FILE() {
    // Either string is still null when its attribute was never set.
    ReleaseString(text_);
    ReleaseString(file_);
}

int ACTION_WRITE_FILE::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case WriteFileAttrFile: CopyBounded(buffer, file_, capacity); return 0;
    case WriteFileAttrText: CopyBounded(buffer, text_, capacity); return 0;
    case WriteFileAttrMode: EnumNameByValue(mode_, kModeNames, kModeNameCount, buffer, capacity); return 0;
    // Empties the buffer, so an unknown id leaves no old text behind.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_WRITE_FILE::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kWriteFileTable, kWriteFileTableCount, name, text);
}

int ACTION_WRITE_FILE::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    // The result of StoreText goes to the caller, whereas setting the mode returns 0 whatever the
    // name.
    case WriteFileAttrFile: return StoreText(&file_, text);
    case WriteFileAttrText: return StoreText(&text_, text);
    case WriteFileAttrMode: mode_ = EnumValueByName(kModeNames, kModeNameCount, text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_WRITE_FILE::SaveToElement(XML_ELEMENT* element) {
    element->SetName("WRITE-FILE");
    int result = ACTION::SaveToElement(element);
    // A failure in the base class ends the save before File, Mode and Text are added.
    if (result < 0) return result;
    return SaveAttributeTable(element, kWriteFileTable, kWriteFileTableCount);
}

void ACTION_WRITE_FILE::ListOutputVariables(char* buffer, int capacity) {
    // The calls below append, so the buffer must start as an empty string.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "FileName", VarString);
    AppendOutputVariable(buffer, capacity, "FileSize", VarLong);
}
