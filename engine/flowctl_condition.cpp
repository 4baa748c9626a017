/*
 * Reduces a mode, a few texts and the compare rows to one yes or no, and that to the id of the
 * plug whose links the run may follow. Attribute calls and loading go to the base class first, and
 * the code here handles what the base does not know. At run time LinkPlugFilter takes the verdict
 * from Verdict, reports it and looks up the plug. The texts and rows are owned strings, null until
 * set and released by the destructor.
 */
#include "engine/flowctl_condition.h"

#include "engine/list_attribute.h"
#include "engine/run_context.h"
#include "foundation/files.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"
#include "foundation/xml/xml_lists.h"

// Each id here needs its case in both GetAttributeText and SetAttributeText, or it reads and
// writes as AttributeUnknown.
const ATTRIBUTE_ENTRY ConditionAttributeTable[] = {
    {"ExistDir", CondAttrExistDir, AttributeAsChild},
    {"ExistFile", CondAttrExistFile, AttributeAsChild},
    {"Mode", CondAttrMode, AttributeAsXmlAttribute},
    {"PromptFalse", CondAttrPromptFalse, AttributeAsChild},
    {"PromptTrue", CondAttrPromptTrue, AttributeAsChild},
};
const int ConditionAttributeTableCount =
    sizeof ConditionAttributeTable / sizeof ConditionAttributeTable[0];

// Read in both directions: a name from the file becomes the mode, and the mode is shown again
// under the name spelled here.
const NAME_VALUE ConditionModeTable[] = {
    {"direxist", CondModeDirExist},     {"error", CondModeError},
    {"fileexist", CondModeFileExist},   {"outofdata", CondModeOutOfData},
    {"success", CondModeSuccess},       {"timeout", CondModeTimeout},
    {"varcompare", CondModeVarCompare},
};
const int ConditionModeTableCount = sizeof ConditionModeTable / sizeof ConditionModeTable[0];

namespace {

constexpr char kCompareListName[] = "VAR-COMPARE";
constexpr char kCompareItemName[] = "ITEM";
constexpr char kCompareColumns[] = "Var\tOp\tValue\tType";

bool ResultIs(const RUN_CONTEXT* context, int32_t code) {
    // Without a context no result code matches, so the condition answers false.
    return context != nullptr && context->ResultCode() == code;
}

}  // namespace

// A condition passes the run on unchanged, so it neither clears nor writes
// variables, whatever its file says.
FLOWCTL_CONDITION::FLOWCTL_CONDITION(OBJECT_OWNER* owner) : FLOWCTL(owner) {
    OBJECT::SetAttributeText(ObjAttrClearVars, "0");
    OBJECT::SetAttributeText(ObjAttrCreateVars, "0");
}

FLOWCTL_CONDITION::~FLOWCTL_CONDITION() {
    ReleaseString(promptTrue_);
    ReleaseString(promptFalse_);
    ReleaseString(existFile_);
    ReleaseString(existDir_);
    ReleaseString(compareRows_);
}

int FLOWCTL_CONDITION::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = FLOWCTL::GetAttributeText(id, buffer, capacity);
    // Anything but AttributeUnknown is the base's final answer, errors included.
    if (result != AttributeUnknown) return result;
    switch (id) {
    case CondAttrMode:
        EnumNameByValue(mode_, ConditionModeTable, ConditionModeTableCount, buffer, capacity);
        return 0;
    case CondAttrExistDir: CopyBounded(buffer, existDir_, capacity); return 0;
    case CondAttrExistFile: CopyBounded(buffer, existFile_, capacity); return 0;
    case CondAttrPromptTrue: CopyBounded(buffer, promptTrue_, capacity); return 0;
    case CondAttrPromptFalse: CopyBounded(buffer, promptFalse_, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int FLOWCTL_CONDITION::SetAttributeByName(const char* name, const char* text) {
    int result = FLOWCTL::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(ConditionAttributeTable, ConditionAttributeTableCount, name, text);
}

int FLOWCTL_CONDITION::SetAttributeText(int32_t id, const char* text) {
    int result = FLOWCTL::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case CondAttrMode:
        // A name outside the table is still accepted with 0; "done" then gives a false verdict
        // even after ResultOk.
        mode_ = EnumValueByName(ConditionModeTable, ConditionModeTableCount, text);
        return 0;
    case CondAttrExistDir: return StoreText(&existDir_, text);
    case CondAttrExistFile: return StoreText(&existFile_, text);
    case CondAttrPromptTrue: return StoreText(&promptTrue_, text);
    case CondAttrPromptFalse: return StoreText(&promptFalse_, text);
    default: return AttributeUnknown;
    }
}

int FLOWCTL_CONDITION::LoadFromElement(XML_ELEMENT* element) {
    int result = FLOWCTL::LoadFromElement(element);
    if (result < 0) return result;
    XML_ELEMENT* list = element != nullptr ? element->FindChild(kCompareListName) : nullptr;
    if (list != nullptr) {
        char* rows = nullptr;
        // An ITEM with Var Count, Op GT, Value 2 and Type long becomes the row
        // "Count\tGT\t2\tlong". Reading into a local keeps the old rows when the read fails; a
        // good read replaces them and hands over its string.
        result = ReadTableAttribute(list, '\t', '\n', kCompareItemName, kCompareColumns, &rows);
        if (result < 0) return result;
        ReleaseString(compareRows_);
        compareRows_ = rows;
    }
    // Comes after the base load, which may have taken ClearVars="1" from the element.
    OBJECT::SetAttributeText(ObjAttrClearVars, "0");
    return 0;
}

int FLOWCTL_CONDITION::SaveToElement(XML_ELEMENT* element) {
    element->SetName("CONDITION");
    int result = FLOWCTL::SaveToElement(element);
    if (result < 0) return result;
    result = SaveAttributeTable(element, ConditionAttributeTable, ConditionAttributeTableCount);
    if (result < 0) return result;
    XML_ELEMENT* list = nullptr;
    // Added even when there are no rows, so a saved condition then carries an empty VAR-COMPARE
    // child.
    result = element->AddChild(kCompareListName, &list);
    if (result < 0) return result;
    return ChildrenFromTable(list, compareRows_, '\t', '\n', kCompareItemName, kCompareColumns);
}

// Judged on the context of the run whose links are about to be followed:
// the current context belongs to whichever run of this condition started
// last, which need not be this one.
bool FLOWCTL_CONDITION::Verdict(RUN_CONTEXT* context) {
    switch (mode_) {
    case CondModeSuccess: return ResultIs(context, ResultOk);
    case CondModeError: return ResultIs(context, ResultError);
    case CondModeTimeout: return ResultIs(context, ResultTimeout);
    case CondModeOutOfData: return ResultIs(context, ResultOutOfData);
    case CondModeVarCompare:
        return context != nullptr && compareRows_ != nullptr &&
               context->EvaluateVarCompare(compareRows_);
    // A blank path is false before the file system is asked. PathExists is also satisfied by a
    // directory.
    case CondModeFileExist: return !IsBlank(existFile_) && PathExists(existFile_) != 0;
    case CondModeDirExist: return !IsBlank(existDir_) && DirectoryExists(existDir_) != 0;
    default: return false;
    }
}

int32_t FLOWCTL_CONDITION::LinkPlugFilter(RUN_CONTEXT* context) {
    bool verdict = Verdict(context);
    ReportRun(4, verdict ? "CondTrue" : "CondFalse", context);
    // With plug Id 1 for Val 1 and Id 2 for Val 0, a false verdict returns 2. When no plug has the
    // value the result is 0, which holds back no link.
    return FindPlugIdByVal(verdict ? 1 : 0);
}
