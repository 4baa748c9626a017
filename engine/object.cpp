/*
 * Supplies the behaviour pool objects have unless their class overrides it: attributes as text, a
 * linked list of plugs, a place in the owner's list and minimal run operations. Loading goes from
 * LoadFromElement through SetAttributeByName and a name table to SetAttributeText; saving walks
 * the same table and asks GetAttributeText. Moves, toggles and added plugs end in
 * MarkPoolModified. Reports, start checks and raster snapping are passed to the owner, and an
 * object without an owner skips them.
 */
#include "engine/object.h"

#include <new>

#include "engine/object_owner.h"
#include "engine/plug.h"
#include "engine/run_context.h"
#include "engine/text_helpers.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

// SaveAttributeTable writes the rows in this order. A new row also needs its id in both
// GetAttributeText and SetAttributeText; without them it is saved as an empty value and skipped on
// loading.
const ATTRIBUTE_ENTRY ObjectAttributeTable[] = {
    {"Active", ObjAttrActive, AttributeAsXmlAttribute},
    {"BreakPoint", ObjAttrBreakPoint, AttributeAsXmlAttribute},
    {"ClearVars", ObjAttrClearVars, AttributeAsXmlAttribute},
    {"CreateVars", ObjAttrCreateVars, AttributeAsXmlAttribute},
    {"Name", ObjAttrName, AttributeAsXmlAttribute},
    {"Outline", ObjAttrOutline, AttributeAsXmlAttribute},
    {"ProtocolFile", ObjAttrProtocolFile, AttributeAsXmlAttribute},
    {"Qualifier", ObjAttrQualifier, AttributeAsXmlAttribute},
    {"Select", ObjAttrSelect, AttributeAsXmlAttribute},
};
const int ObjectAttributeTableCount = sizeof ObjectAttributeTable / sizeof ObjectAttributeTable[0];

namespace {

constexpr int kAttributeTextCapacity = 2000;
constexpr int kOutputEntryCapacity = 500;

}  // namespace

OBJECT::OBJECT(OBJECT_OWNER* owner) : owner_(owner) {}

// Frees what the object owns: plugs, protocol stream and three texts. It does not leave the object
// list, so Unlink has to come first if the neighbours stay in use.
OBJECT::~OBJECT() {
    OBJECT_PLUG* plug = firstPlug_;
    while (plug != nullptr) {
        // The successor is read before the delete because the link is stored in the plug being
        // freed.
        OBJECT_PLUG* next = plug->NextPlug();
        delete plug;
        plug = next;
    }
    CloseProtocolFile();
    ReleaseString(name_);
    ReleaseString(qualifier_);
    ReleaseString(protocolFile_);
}

int OBJECT::GetAttributeText(int32_t id, char* buffer, int capacity) {
    switch (id) {
    case ObjAttrActive: IntToString(active_, buffer, capacity); return 0;
    case ObjAttrName: CopyBounded(buffer, name_, capacity); return 0;
    case ObjAttrOutline: FormatRect(&outline_, buffer, capacity); return 0;
    case ObjAttrClearVars: IntToString(clearVars_, buffer, capacity); return 0;
    case ObjAttrCreateVars: IntToString(createVars_, buffer, capacity); return 0;
    case ObjAttrSelect: IntToString(select_, buffer, capacity); return 0;
    case ObjAttrQualifier: CopyBounded(buffer, qualifier_, capacity); return 0;
    case ObjAttrBreakPoint: IntToString(breakPoint_, buffer, capacity); return 0;
    case ObjAttrProtocolFile: CopyBounded(buffer, protocolFile_, capacity); return 0;
    // The buffer is emptied even for an unknown id; SaveAttributeTable ignores the answer and
    // relies on finding a valid text there.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int OBJECT::SetAttributeByName(const char* name, const char* text) {
    return SetAttributeFromTable(ObjectAttributeTable, ObjectAttributeTableCount, name, text);
}

// Only the three stored texts can fail, with AttributeNoMemory; numbers and the outline answer 0.
// Nothing here marks the pool modified, so an edit made this way needs a MarkPoolModified call of
// its own.
int OBJECT::SetAttributeText(int32_t id, const char* text) {
    switch (id) {
    case ObjAttrActive: active_ = ToLong(text); return 0;
    case ObjAttrName: return StoreText(&name_, text);
    case ObjAttrOutline: ParseRect(text, &outline_); return 0;
    case ObjAttrClearVars: clearVars_ = ToLong(text); return 0;
    case ObjAttrCreateVars: createVars_ = ToLong(text); return 0;
    case ObjAttrSelect: select_ = ToLong(text); return 0;
    case ObjAttrQualifier: return StoreText(&qualifier_, text);
    case ObjAttrBreakPoint: breakPoint_ = ToLong(text); return 0;
    case ObjAttrProtocolFile: return StoreText(&protocolFile_, text);
    default: return AttributeUnknown;
    }
}

int OBJECT::SetAttributeFromTable(const ATTRIBUTE_ENTRY* table, int count, const char* name,
                                  const char* text) {
    const ATTRIBUTE_ENTRY* row = FindAttributeEntry(table, count, name);
    if (row == nullptr) return AttributeUnknown;
    return SetAttributeText(row->id, text);
}

int OBJECT::StoreText(char** field, const char* text) {
    char* copy = nullptr;
    if (text != nullptr) {
        copy = DuplicateString(text);
        if (copy == nullptr) return AttributeNoMemory;
    }
    // The old text is released only once the copy exists, so text may point into the old value, as
    // when a field is set to itself.
    ReleaseString(*field);
    *field = copy;
    return 0;
}

// Names a class does not know are skipped so that foreign attributes still
// load; a text that cannot be copied fails the whole load instead, because a
// half-loaded object would run with attributes silently missing.
int OBJECT::LoadFromElement(XML_ELEMENT* element) {
    if (element == nullptr) return 0;
    for (XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute()) {
        if (SetAttributeByName(a->AttributeName(), a->AttributeValue()) == AttributeNoMemory)
            return XML_NO_MEMORY;
    }
    // Children go through the same name lookup as the XML attributes, so both forms load. They are
    // read second, so when both give a Name the child's text wins. PLUGS is offered here as well,
    // but the base table does not know it, and it is loaded separately below.
    for (XML_ELEMENT* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (SetAttributeByName(child->ElementName(), child->ElementText()) == AttributeNoMemory)
            return XML_NO_MEMORY;
    }
    XML_ELEMENT* plugs = element->FindChild("PLUGS");
    return plugs != nullptr ? LoadPlugs(plugs) : 0;
}

int OBJECT::LoadPlugs(XML_ELEMENT* plugs) {
    // A plug is made from each child whatever its element name is, and appending keeps the file's
    // order.
    for (XML_ELEMENT* child = plugs->FirstChild(); child != nullptr; child = child->NextSibling()) {
        OBJECT_PLUG* plug = new (std::nothrow) OBJECT_PLUG(PlugIn, 0, 0, 0, -1);
        if (plug == nullptr) return XML_NO_MEMORY;
        int result = plug->LoadFromElement(child);
        if (result < 0) {
            // The failing plug is not in the list yet, so it is freed here. Those already added
            // stay with the object and go in its destructor.
            delete plug;
            return result;
        }
        AddPlug(plug);
    }
    return 0;
}

int OBJECT::SaveToElement(XML_ELEMENT* element) {
    int result = SaveAttributeTable(element, ObjectAttributeTable, ObjectAttributeTableCount);
    if (result < 0) return result;
    XML_ELEMENT* plugs = nullptr;
    // The PLUGS element is written even when the object has no plugs.
    result = element->AddChild("PLUGS", &plugs);
    if (result < 0) return result;
    return SavePlugs(plugs);
}

// Plugs are written first to last; since LoadPlugs appends, their order survives saving and
// loading. The first negative answer ends the save with the earlier children left in place.
int OBJECT::SavePlugs(XML_ELEMENT* plugs) {
    for (OBJECT_PLUG* plug = firstPlug_; plug != nullptr; plug = plug->NextPlug()) {
        XML_ELEMENT* child = nullptr;
        int result = plugs->AddChild("PLUG", &child);
        if (result < 0) return result;
        result = plug->SaveToElement(child);
        if (result < 0) return result;
    }
    return 0;
}

// A derived class can pass its own table, because the values come from the virtual
// GetAttributeText.
int OBJECT::SaveAttributeTable(XML_ELEMENT* element, const ATTRIBUTE_ENTRY* table, int count) {
    if (element == nullptr || table == nullptr) return 0;
    char text[kAttributeTextCapacity];
    for (int i = 0; i < count; ++i) {
        // An id the class lacks writes an empty value, which reads back alike.
        GetAttributeText(table[i].id, text, sizeof text);
        // The kind is tested bit by bit, so a row with both bits is written in both forms and a
        // row with neither is not written.
        if (table[i].kind & AttributeAsChild) {
            int result = element->AddChildWithText(table[i].name, text, nullptr);
            if (result < 0) return result;
        }
        if (table[i].kind & AttributeAsXmlAttribute) {
            int result = element->AddAttributeWithValue(table[i].name, text);
            if (result < 0) return result;
        }
    }
    return 0;
}

int OBJECT::AcceptsLinks() {
    return 1;
}

int OBJECT::Reset() {
    // Drops the context of an earlier run, so CurrentRunContext does not return a stale pointer
    // before the next Execute.
    currentContext_ = nullptr;
    return 0;
}

// A null context is stored as well, which leaves the object without a current run. Otherwise the
// context is told which object is running.
void OBJECT::Execute(RUN_CONTEXT* context) {
    currentContext_ = context;
    if (context != nullptr) context->SetRunObjectName(name_);
}

void OBJECT::Kill() {
    CloseProtocolFile();
}

void OBJECT::ListOutputVariables(char* buffer, int capacity) {
    // The empty text is the start AppendOutputVariable needs, since that looks at the first
    // character to decide on a separator.
    CopyBounded(buffer, "", capacity);
}

int OBJECT::Poll() {
    // A class that finishes its work inside Execute needs no override: its first poll already
    // reports the end.
    return PollEnd;
}

int OBJECT::CheckEvent(RUN_CONTEXT*) {
    // The base QuietUntil reads this mark. Before the first CheckEvent it answers false,
    // afterwards true with kQuietForever.
    runQueueMarks_.firesNever = true;
    return EventNotFired;
}

// Known only once the base CheckEvent has answered: a class that fires and
// does not say when it is quiet is asked in every pass.
bool OBJECT::QuietUntil(const DATE_TIME&, DATE_TIME* until) {
    if (!runQueueMarks_.firesNever) return false;
    *until = kQuietForever;
    return true;
}

int32_t OBJECT::LinkPlugFilter(RUN_CONTEXT*) {
    return 0;
}

int OBJECT::ReportFlags() {
    // Both bits together make 1 | 2 = 3, so begin and end are both reported at level 1.
    return ReportBeginAtLevel1 | ReportEndAtLevel1;
}

// Adds the object's name and leaves the rest to the owner. Without an owner the report is dropped
// and the answer is 0.
int OBJECT::ReportRun(int level, const char* key, RUN_CONTEXT* context, const char* insert1,
                      const char* insert2, const char* insert3, const char* insert4) {
    if (owner_ == nullptr) return 0;
    return owner_->ForwardRunReport(level, key, name_, context, insert1, insert2, insert3, insert4);
}

int OBJECT::BeforeExecute(RUN_CONTEXT* context) {
    return owner_ != nullptr ? owner_->PreExecuteAnswer(this, context) : 0;
}

// With the qualifier Q, the name n is added as "Q.n," and the type's name; with a blank qualifier
// the "Q." is left out. The buffer must already hold a terminated text, because its first
// character decides whether a tab goes in front.
void OBJECT::AppendOutputVariable(char* buffer, int capacity, const char* name, int32_t type) {
    if (buffer == nullptr || capacity < 1) return;
    char typeName[20];
    VariableTypeName(type, typeName, sizeof typeName);
    const char* separator = buffer[0] != '\0' ? "\t" : "";
    if (name == nullptr) name = "";
    char entry[kOutputEntryCapacity];
    if (IsBlank(qualifier_))
        FormatBounded(entry, sizeof entry, "%s%s,%s", separator, name, typeName);
    else
        FormatBounded(entry, sizeof entry, "%s%s.%s,%s", separator, qualifier_, name, typeName);
    AppendBounded(buffer, entry, capacity);
}

void OBJECT::CloseProtocolFile() {
    if (protocolStream_ == nullptr) return;
    fclose(protocolStream_);
    // Clearing the pointer makes repeated calls harmless: Kill closes the file, and the destructor
    // then finds nothing to close.
    protocolStream_ = nullptr;
}

// Walks back along the previous links; an object that is in no list answers itself.
OBJECT* OBJECT::FirstInList() {
    OBJECT* first = this;
    while (first->previous_ != nullptr) first = first->previous_;
    return first;
}

// Joins the two neighbours first, while this object's links still lead to them. Only objects are
// updated, so a first or last pointer kept elsewhere is the caller's concern.
void OBJECT::Unlink() {
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    previous_ = nullptr;
    next_ = nullptr;
}

void OBJECT::CopyObjectName(char* buffer, int capacity) const {
    CopyBounded(buffer, name_, capacity);
}

int OBJECT::SetObjectName(const char* text) {
    return StoreText(&name_, text);
}

int OBJECT::CompareObjectName(const char* text) const {
    return CompareTrimmedNoCase(name_, text);
}

// Takes ownership and appends at the end. The plug's own links are overwritten, so it must not
// still be part of another list.
void OBJECT::AddPlug(OBJECT_PLUG* plug) {
    if (plug == nullptr) return;
    plug->SetPlugOwner(this);
    plug->SetNextPlug(nullptr);
    plug->SetPrevPlug(lastPlug_);
    if (lastPlug_ != nullptr)
        lastPlug_->SetNextPlug(plug);
    else
        firstPlug_ = plug;
    // The old last plug is linked to the new one before lastPlug_ moves on; the other order would
    // link the plug to itself.
    lastPlug_ = plug;
    MarkPoolModified();
}

OBJECT_PLUG* OBJECT::FindPlugById(int32_t id) const {
    for (OBJECT_PLUG* plug = firstPlug_; plug != nullptr; plug = plug->NextPlug()) {
        if (plug->PlugId() == id) return plug;
    }
    return nullptr;
}

// The answer 0 stands for no such plug. It cannot be confused with an id from NextPlugId, which
// starts at 1.
int32_t OBJECT::FindPlugIdByVal(int32_t value) const {
    OBJECT_PLUG* plug = FindPlugByVal(value);
    return plug != nullptr ? plug->PlugId() : 0;
}

OBJECT_PLUG* OBJECT::FindPlugByType(int32_t type) const {
    for (OBJECT_PLUG* plug = firstPlug_; plug != nullptr; plug = plug->NextPlug()) {
        if (plug->PlugType() == type) return plug;
    }
    return nullptr;
}

// When several plugs share a value, the one added first is found.
OBJECT_PLUG* OBJECT::FindPlugByVal(int32_t value) const {
    for (OBJECT_PLUG* plug = firstPlug_; plug != nullptr; plug = plug->NextPlug()) {
        if (plug->PlugVal() == value) return plug;
    }
    return nullptr;
}

// Ids 3 and 7 give 8, and an object without plugs gives 1. A gap such as 4 is not filled while a
// higher id exists.
int32_t OBJECT::NextPlugId() const {
    int32_t highest = 0;
    for (OBJECT_PLUG* plug = firstPlug_; plug != nullptr; plug = plug->NextPlug()) {
        if (plug->PlugId() > highest) highest = plug->PlugId();
    }
    return highest + 1;
}

int OBJECT::IsDirectionFree(int32_t angle) const {
    for (OBJECT_PLUG* plug = firstPlug_; plug != nullptr; plug = plug->NextPlug()) {
        // The angles are compared as plain numbers, so 0 and 360 count as different directions.
        if (plug->PlugDir() == angle) return 0;
    }
    return 1;
}

void OBJECT::GetOutline(RECT32* rect) const {
    if (rect != nullptr) *rect = outline_;
}

void OBJECT::MoveBy(int32_t dx, int32_t dy) {
    // A move by nothing returns here, before the snap and before the pool is marked modified.
    if (dx == 0 && dy == 0) return;
    outline_.left += dx;
    outline_.right += dx;
    outline_.top += dy;
    outline_.bottom += dy;
    // Snapping comes last and can shift the result. On the default outline, a move by 10 and -5
    // hands the owner left 10, top -5, right 160, bottom 145.
    if (owner_ != nullptr) owner_->SnapRectToRaster(&outline_);
    MarkPoolModified();
}

void OBJECT::MoveTo(int32_t x, int32_t y) {
    // The size is taken before the outline is overwritten. A 150 by 150 object moved to 40, 20
    // gets right 190 and bottom 170, and then the owner may snap it.
    int32_t width = outline_.right - outline_.left;
    int32_t height = outline_.bottom - outline_.top;
    outline_ = RECT32{x, y, x + width, y + height};
    if (owner_ != nullptr) owner_->SnapRectToRaster(&outline_);
    MarkPoolModified();
}

void OBJECT::FocusObject() {
    // The object that had the focus stays selected, which leaves one focused object in the list.
    // If this object had it, the loop demotes it too, so its own state must be set after the loop.
    for (OBJECT* object = FirstInList(); object != nullptr; object = object->next_) {
        if (object->select_ == SelectFocused) object->select_ = SelectSelected;
    }
    select_ = SelectFocused;
}

void OBJECT::ToggleActive() {
    // Any nonzero value counts as active: a loaded 5 becomes 0, and the next toggle gives 1.
    active_ = active_ == 0 ? 1 : 0;
    MarkPoolModified();
}

void OBJECT::ToggleBreakPoint() {
    breakPoint_ = breakPoint_ == 0 ? 1 : 0;
    MarkPoolModified();
}

void OBJECT::MarkPoolModified() {
    // An object without an owner has no pool to mark, and the edit itself still stands.
    if (owner_ != nullptr) owner_->MarkModified();
}
