/*
 * Keeps the settings of a message box action and converts them between text and stored form.
 * Attribute calls go to THREADED_ACTION first, and only those it answers with AttributeUnknown are
 * handled here. The ids in kPopupTable tie the attribute names to the cases of the two switches,
 * so a new attribute needs an entry there and a case in each. The object owns text_ and title_,
 * but shares box_ with its worker.
 */
#include "actions/popup.h"

#include "engine/keywords.h"
#include "engine/variable.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

const ATTRIBUTE_ENTRY kPopupTable[] = {
    {"Buttons", PopupAttrButtons, AttributeAsChild},
    {"IconType", PopupAttrIconType, AttributeAsChild},
    {"Text", PopupAttrText, AttributeAsChild},
    {"Title", PopupAttrTitle, AttributeAsChild},
};
constexpr int kPopupTableCount = sizeof kPopupTable / sizeof kPopupTable[0];

// Sorted by name, so the numbers are out of sequence: "warning" is stored as 2 although it stands
// last.
const NAME_VALUE kIconNames[] = {{"error", 1}, {"info", 3}, {"quest", 4}, {"warning", 2}};
constexpr int kIconNameCount = sizeof kIconNames / sizeof kIconNames[0];

}  // namespace

const char* PopupButtonName(int32_t pressed) {
    switch (pressed) {
    case ButtonCancel: return "CANCEL";
    case ButtonYes: return "YES";
    case ButtonNo: return "NO";
    case ButtonIgnore: return "IGNORE";
    case ButtonRetry: return "RETRY";
    // The OK button has no case of its own and gets its name here.
    default: return "OK";
    }
}

ACTION_POPUP::ACTION_POPUP(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {}

ACTION_POPUP::~ACTION_POPUP() {
    // Gives up only this object's reference; a worker still closing its box keeps it alive with
    // its own.
    if (box_ != nullptr) box_->Release();
    ReleaseString(text_);
    ReleaseString(title_);
}

int ACTION_POPUP::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case PopupAttrButtons: FormatButtonFlags(buttons_, buffer, capacity); return 0;
    case PopupAttrIconType: EnumNameByValue(iconType_, kIconNames, kIconNameCount, buffer, capacity); return 0;
    case PopupAttrText: CopyBounded(buffer, text_, capacity); return 0;
    case PopupAttrTitle: CopyBounded(buffer, title_, capacity); return 0;
    // The caller gets an empty text along with the code, not leftover buffer contents.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_POPUP::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kPopupTable, kPopupTableCount, name, text);
}

int ACTION_POPUP::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case PopupAttrButtons: buttons_ = ParseButtonFlags(text); return 0;
    case PopupAttrIconType: iconType_ = EnumValueByName(kIconNames, kIconNameCount, text); return 0;
    // Storing a text can fail, so its result is passed on, unlike the two parsed values above.
    case PopupAttrText: return StoreText(&text_, text);
    case PopupAttrTitle: return StoreText(&title_, text);
    default: return AttributeUnknown;
    }
}

int ACTION_POPUP::SaveToElement(XML_ELEMENT* element) {
    element->SetName("POPUP");
    int result = THREADED_ACTION::SaveToElement(element);
    // Only a negative result stops the save.
    if (result < 0) return result;
    return SaveAttributeTable(element, kPopupTable, kPopupTableCount);
}

void ACTION_POPUP::ListOutputVariables(char* buffer, int capacity) {
    // The append continues whatever text the buffer holds, so it must start out empty.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "Button", VarString);
}
