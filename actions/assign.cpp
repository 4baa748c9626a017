/*
 * Sets one variable of the run context from a value text. The attribute table serves both setting
 * by name and saving, and the names of the modes are translated in both directions by a second
 * table. Execute expands the value, then clears the context if asked, then stores by mode and sets
 * the result last; the value can therefore use variables that the clearing removes.
 */
#include "actions/assign.h"

#include "engine/keywords.h"
#include "engine/run_context.h"
#include "engine/substituted_text.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

const ATTRIBUTE_ENTRY kAssignTable[] = {
    {"Mode", AssignAttrMode, AttributeAsXmlAttribute},
    {"Value", AssignAttrValue, AttributeAsChild},
    {"Variable", AssignAttrVariable, AttributeAsChild},
};
constexpr int kAssignTableCount = sizeof kAssignTable / sizeof kAssignTable[0];

// Names are matched without regard to case and written back as spelled here. A name not listed is
// accepted too; its mode then reads back as an empty text.
const NAME_VALUE kModeNames[] = {
    {"formula", AssignFormula},
    {"integer", AssignInteger},
    {"string", AssignString},
    {"variable", AssignVariable},
};
constexpr int kModeNameCount = sizeof kModeNames / sizeof kModeNames[0];

}  // namespace

// Both texts are heap texts that belong to this object.
ACTION_ASSIGN::~ACTION_ASSIGN() {
    ReleaseString(variable_);
    ReleaseString(value_);
}

int ACTION_ASSIGN::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    // Only an id the base does not know goes on to the switch, so the ids here must differ from
    // the base's.
    if (result != AttributeUnknown) return result;
    switch (id) {
    case AssignAttrVariable: CopyBounded(buffer, variable_, capacity); return 0;
    case AssignAttrValue: CopyBounded(buffer, value_, capacity); return 0;
    case AssignAttrMode: EnumNameByValue(mode_, kModeNames, kModeNameCount, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_ASSIGN::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kAssignTable, kAssignTableCount, name, text);
}

int ACTION_ASSIGN::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case AssignAttrVariable: return StoreText(&variable_, text);
    case AssignAttrValue: return StoreText(&value_, text);
    case AssignAttrMode: mode_ = EnumValueByName(kModeNames, kModeNameCount, text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_ASSIGN::SaveToElement(XML_ELEMENT* element) {
    element->SetName("ASSIGN");
    int result = ACTION::SaveToElement(element);
    if (result < 0) return result;
    return SaveAttributeTable(element, kAssignTable, kAssignTableCount);
}

void ACTION_ASSIGN::ListOutputVariables(char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    if (IsBlank(variable_)) return;
    // The target is named as written: no qualifier goes before it.
    switch (mode_) {
    case AssignInteger: AppendOutputVariable(buffer, capacity, variable_, VarLong); return;
    case AssignString:
    // A copy is listed as a string, though at run time it takes the type of its source, which may
    // be a long.
    case AssignVariable: AppendOutputVariable(buffer, capacity, variable_, VarString); return;
    default: return;
    }
}

void ACTION_ASSIGN::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    // Leaves before the clearing, so a blank target changes neither the variables nor the result
    // code.
    if (context == nullptr || IsBlank(variable_)) return;
    // Assigned text that took in outside text keeps the outside mark: stored
    // as a task pool value, a "{...}" that came from a file or a mail would
    // be expanded by every later use of the assigned variable, and an SQL
    // statement would take it as its own.
    SUBSTITUTED_TEXT expanded;
    if (context->ExpandOnceMarked(value_, &expanded) != 0) return;
    const char* text = expanded.Text();
    const VALUE_ORIGIN origin = expanded.HoldsOutside() ? OriginOutside : OriginTaskPool;
    // Clearing earlier would empty the references in the value; clearing after the switch would
    // remove the new variable.
    if (ClearVarsFlag() != 0) context->ClearVariables();
    switch (mode_) {
    // Leading digits count: "12abc" gives 12, "abc" gives 0.
    case AssignInteger: context->SetLongVariable(variable_, ToLong(text)); break;
    case AssignString:
        context->SetTextVariable(variable_, text, origin);
        break;
    // Here the expanded text is a name: "{Src}" with Src holding "Other" copies Other. With
    // ClearVars a source in this context is already gone, and the target becomes an empty text.
    case AssignVariable: context->CopyVariableByName(variable_, text); break;
    // Formula and unknown modes end here, still with ResultOk.
    default: context->SetTextVariable(variable_, ""); break;
    }
    context->SetResultCode(ResultOk);
}
