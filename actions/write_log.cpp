/*
 * Holds the attribute side of the log-writing action: reading, setting and saving its settings and
 * naming its outputs. Each attribute call goes to the base class first, and an attribute the base
 * does not know is looked up here. Names are turned into ids through one table, which also drives
 * saving, so loading and saving agree on names and form.
 */
#include "actions/write_log.h"

#include "engine/keywords.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// The last column picks the saved form: Class and Dest become XML attributes, File and Text child
// elements. A new attribute needs a row here and a case in both switches below.
const ATTRIBUTE_ENTRY kWriteLogTable[] = {
    {"Class", WriteLogAttrClass, AttributeAsXmlAttribute},
    {"Dest", WriteLogAttrDest, AttributeAsXmlAttribute},
    {"File", WriteLogAttrFile, AttributeAsChild},
    {"Text", WriteLogAttrText, AttributeAsChild},
};
constexpr int kWriteLogTableCount = sizeof kWriteLogTable / sizeof kWriteLogTable[0];

const NAME_VALUE kClassNames[] = {{"error", WriteLogError}, {"info", WriteLogInfo}, {"warning", WriteLogWarning}};
constexpr int kClassNameCount = sizeof kClassNames / sizeof kClassNames[0];

const NAME_VALUE kDestNames[] = {{"applog", WriteLogToAppLog}, {"file", WriteLogToFile}};
constexpr int kDestNameCount = sizeof kDestNames / sizeof kDestNames[0];

}  // namespace

void WriteLogDestName(int32_t dest, char* buffer, int capacity) {
    EnumNameByValue(dest, kDestNames, kDestNameCount, buffer, capacity);
}

// Both strings are owned by the action and filled through StoreText.
ACTION_WRITE_LOG::~ACTION_WRITE_LOG() {
    ReleaseString(text_);
    ReleaseString(file_);
}

int ACTION_WRITE_LOG::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case WriteLogAttrClass: EnumNameByValue(class_, kClassNames, kClassNameCount, buffer, capacity); return 0;
    case WriteLogAttrDest: WriteLogDestName(dest_, buffer, capacity); return 0;
    case WriteLogAttrText: CopyBounded(buffer, text_, capacity); return 0;
    case WriteLogAttrFile: CopyBounded(buffer, file_, capacity); return 0;
    // The buffer is emptied even for an unknown id, so the caller does not read old text from it.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_WRITE_LOG::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kWriteLogTable, kWriteLogTableCount, name, text);
}

int ACTION_WRITE_LOG::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    // A name that is not in the table is not refused: the call still returns 0. An unknown Dest
    // shows up when the action runs and ends with ResultError.
    case WriteLogAttrClass: class_ = EnumValueByName(kClassNames, kClassNameCount, text); return 0;
    case WriteLogAttrDest: dest_ = EnumValueByName(kDestNames, kDestNameCount, text); return 0;
    case WriteLogAttrText: return StoreText(&text_, text);
    case WriteLogAttrFile: return StoreText(&file_, text);
    default: return AttributeUnknown;
    }
}

int ACTION_WRITE_LOG::SaveToElement(XML_ELEMENT* element) {
    element->SetName("WRITE-LOG");
    int result = ACTION::SaveToElement(element);
    if (result < 0) return result;
    return SaveAttributeTable(element, kWriteLogTable, kWriteLogTableCount);
}

void ACTION_WRITE_LOG::ListOutputVariables(char* buffer, int capacity) {
    // The buffer must start as an empty string, because the calls below append to what it holds.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "LogFile", VarString);
    AppendOutputVariable(buffer, capacity, "LogDest", VarString);
}
