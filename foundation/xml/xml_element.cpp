/*
 * Implements the element tree: lookups, attribute and text access, linking, unlinking, deletion
 * and copying. Siblings form a doubly linked list whose ends and length the parent holds, and
 * attributes form a similar list. Those links and counts must change together, so appending goes
 * through LinkChild and LinkAttribute, while moves run Detach first. Integer setters turn the
 * number into text and pass it to the text versions; getters convert it back on each call.
 */
#include <cstdlib>
#include <new>

#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

// The node pool aligns nodes to a word only.
static_assert(alignof(XML_ELEMENT) <= sizeof(void*), "node alignment");

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

bool SameName(const char* name, const char* other) {
    return CompareExact(OrEmpty(name), OrEmpty(other)) == 0;
}

}  // namespace

// Frees the contents but does not unlink the element from its parent or siblings. An element that
// is still linked has to go through Detach before it is deleted, or its neighbours keep pointers
// to freed memory.
XML_ELEMENT::~XML_ELEMENT() { ClearElement(); }

XML_ELEMENT* XML_ELEMENT::NextSiblingSameName() const {
    for (XML_ELEMENT* e = next_; e != nullptr; e = e->next_) {
        if (SameName(e->name_.Get(), name_.Get())) return e;
    }
    return nullptr;
}

XML_ELEMENT* XML_ELEMENT::FindChild(const char* name) const {
    for (XML_ELEMENT* e = firstChild_; e != nullptr; e = e->next_) {
        if (SameName(e->name_.Get(), name)) return e;
    }
    return nullptr;
}

XML_ELEMENT* XML_ELEMENT::FindChildByAttribute(const char* attributeName, const char* value) const {
    char buffer[1000];
    for (XML_ELEMENT* e = firstChild_; e != nullptr; e = e->next_) {
        // A child without the attribute yields "" here, so searching for "" or null also finds the
        // first child that lacks it.
        e->AttributeText(attributeName, "", buffer, sizeof buffer);
        if (CompareExact(buffer, OrEmpty(value)) == 0) return e;
    }
    return nullptr;
}

XML_ELEMENT* XML_ELEMENT::FindChildByAttributeInt(const char* attributeName, int32_t value) const {
    for (XML_ELEMENT* e = firstChild_; e != nullptr; e = e->next_) {
        // A missing attribute counts as 0, so a search for 0 can stop at a child that doesn't have
        // it.
        if (e->AttributeInt(attributeName, 0) == value) return e;
    }
    return nullptr;
}

// Preorder step: first child, else the next sibling of the nearest element, from this one upwards,
// that has one. With a holding b and d, and b holding c, the walk from c finds no sibling, climbs
// to b and answers d; from d it climbs past a and answers null.
XML_ELEMENT* XML_ELEMENT::NextInDocumentOrder() const {
    if (firstChild_ != nullptr) return firstChild_;
    for (const XML_ELEMENT* e = this; e != nullptr; e = e->parent_) {
        if (e->next_ != nullptr) return e->next_;
    }
    return nullptr;
}

XML_ELEMENT* XML_ELEMENT::NextInDocumentOrderNamed(const char* name) const {
    for (XML_ELEMENT* e = NextInDocumentOrder(); e != nullptr; e = e->NextInDocumentOrder()) {
        if (e->CompareElementName(name) == 0) return e;
    }
    return nullptr;
}

void XML_ELEMENT::CopyElementName(char* out, int capacity) const {
    CopyBounded(out, name_.Get(), capacity);
}

int XML_ELEMENT::CompareElementName(const char* text) const {
    return CompareExact(OrEmpty(name_.Get()), OrEmpty(text));
}

XML_RESULT XML_ELEMENT::SetName(const char* text) { return name_.Assign(text); }

void XML_ELEMENT::CopyElementText(char* out, int capacity) const {
    CopyBounded(out, text_.Get(), capacity);
}

int32_t XML_ELEMENT::ElementTextInt() const { return ToLong(text_.Get()); }

XML_RESULT XML_ELEMENT::SetText(const char* text) {
    XML_RESULT result = text_.Assign(OrEmpty(text));
    // The mode goes back to plain even when the assignment failed.
    textMode_ = XML_TEXT_PLAIN;
    return result;
}

XML_RESULT XML_ELEMENT::SetTextInt(int32_t value) {
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold every
    // int32_t.
    char digits[16];
    IntToString(value, digits, sizeof digits);
    return SetText(digits);
}

int XML_ELEMENT::ChildText(const char* name, char* out, int capacity) const {
    CopyBounded(out, "", capacity);
    const XML_ELEMENT* child = FindChild(name);
    if (child == nullptr) return 0;
    CopyBounded(out, child->text_.Get(), capacity);
    return 1;
}

int32_t XML_ELEMENT::ChildInt(const char* name, int32_t defaultValue) const {
    const XML_ELEMENT* child = FindChild(name);
    return child != nullptr ? ToLong(child->text_.Get()) : defaultValue;
}

XML_ATTRIBUTE* XML_ELEMENT::FindAttribute(const char* name) const {
    for (XML_ATTRIBUTE* a = firstAttribute_; a != nullptr; a = a->next_) {
        if (a->CompareAttributeName(name) == 0) return a;
    }
    return nullptr;
}

void XML_ELEMENT::AttributeText(const char* name, const char* defaultValue, char* out,
                                int capacity) const {
    const XML_ATTRIBUTE* a = FindAttribute(name);
    // The default stands in only for a missing attribute; one that exists with a null value, as
    // AddAttribute makes it, gives "".
    CopyBounded(out, a != nullptr ? OrEmpty(a->value_.Get()) : defaultValue, capacity);
}

int32_t XML_ELEMENT::AttributeInt(const char* name, int32_t defaultValue) const {
    const XML_ATTRIBUTE* a = FindAttribute(name);
    return a != nullptr ? ToLong(a->value_.Get()) : defaultValue;
}

int32_t XML_ELEMENT::AttributeBool(const char* name, int32_t defaultValue) const {
    const XML_ATTRIBUTE* a = FindAttribute(name);
    if (a == nullptr) return defaultValue;
    // Only numbers above 0 count as true: "5" gives 1, while "0" and "-1" give 0. The default
    // above is passed back as it is, not reduced to 0 or 1.
    return ToLong(a->value_.Get()) > 0 ? 1 : 0;
}

// Overwrites the first attribute of that name or appends a new one. The Add functions don't
// search, so they can create a second attribute of the same name that lookups never reach.
XML_RESULT XML_ELEMENT::SetAttribute(const char* name, const char* value) {
    XML_ATTRIBUTE* a = FindAttribute(name);
    if (a != nullptr) return a->SetAttributeValue(value);
    return AddAttributeWithValue(name, value);
}

XML_RESULT XML_ELEMENT::SetAttributeInt(const char* name, int32_t value) {
    char digits[16];
    IntToString(value, digits, sizeof digits);
    return SetAttribute(name, digits);
}

XML_RESULT XML_ELEMENT::AddAttribute(XML_ATTRIBUTE** attribute) {
    XML_ATTRIBUTE* made = new (std::nothrow) XML_ATTRIBUTE;
    if (attribute != nullptr) *attribute = made;
    if (made == nullptr) return XML_NO_MEMORY;
    LinkAttribute(made);
    return XML_OK;
}

XML_RESULT XML_ELEMENT::AddAttributeWithValue(const char* name, const char* value) {
    XML_ATTRIBUTE* made = new (std::nothrow) XML_ATTRIBUTE;
    if (made == nullptr) return XML_NO_MEMORY;
    // Linked only once both texts are stored, so a failure leaves the element's attribute list as
    // it was.
    if (made->SetAttributeName(name) != XML_OK || made->SetAttributeValue(value) != XML_OK) {
        delete made;
        return XML_NO_MEMORY;
    }
    LinkAttribute(made);
    return XML_OK;
}

XML_RESULT XML_ELEMENT::AddAttributeWithInt(const char* name, int32_t value) {
    char digits[16];
    IntToString(value, digits, sizeof digits);
    return AddAttributeWithValue(name, digits);
}

void XML_ELEMENT::AppendAttributeNode(XML_ATTRIBUTE* attribute) {
    if (attribute != nullptr) LinkAttribute(attribute);
}

XML_RESULT XML_ELEMENT::AddChild(const char* name, XML_ELEMENT** child) {
    if (child != nullptr) *child = nullptr;
    XML_ELEMENT* made = new (std::nothrow) XML_ELEMENT;
    if (made == nullptr) return XML_NO_MEMORY;
    if (made->SetName(name) != XML_OK) {
        delete made;
        return XML_NO_MEMORY;
    }
    AppendChildElement(made);
    if (child != nullptr) *child = made;
    return XML_OK;
}

XML_RESULT XML_ELEMENT::AddChildWithText(const char* name, const char* text, XML_ELEMENT** child) {
    XML_ELEMENT* made = nullptr;
    XML_RESULT result = AddChild(name, &made);
    // Set before the result is tested: if only the text fails, the new child stays linked and the
    // caller still receives it.
    if (child != nullptr) *child = made;
    if (result != XML_OK) return result;
    return made->SetText(text);
}

XML_RESULT XML_ELEMENT::AddChildWithInt(const char* name, int32_t value, XML_ELEMENT** child) {
    char digits[16];
    IntToString(value, digits, sizeof digits);
    return AddChildWithText(name, digits, child);
}

void XML_ELEMENT::AppendChildElement(XML_ELEMENT* element) {
    if (element == nullptr || element == this) return;
    // An element that is already a child here moves to the end; its count drops by one in Detach
    // and rises again in LinkChild.
    element->Detach();
    LinkChild(element);
}

void XML_ELEMENT::InsertBefore(XML_ELEMENT* element) {
    if (element == nullptr || element == this) return;
    // Must run before previous_ is read, because element may be the sibling just before this one.
    // With A directly before B, B->InsertBefore(A) first drops A from the list, so A does not end
    // up linked to itself.
    element->Detach();
    element->previous_ = previous_;
    element->next_ = this;
    element->parent_ = parent_;
    if (previous_ != nullptr) {
        previous_->next_ = element;
    } else if (parent_ != nullptr) {
        parent_->firstChild_ = element;
    }
    // The parent's lastChild_ needs no update, since the inserted element always has this one
    // after it.
    previous_ = element;
    if (parent_ != nullptr) ++parent_->childCount_;
}

// Closes the gap between the neighbours and corrects the parent's ends and count; for an only
// child both ends become null. Children stay attached, and a second call changes nothing.
void XML_ELEMENT::Detach() {
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    if (parent_ != nullptr) {
        if (parent_->firstChild_ == this) parent_->firstChild_ = next_;
        if (parent_->lastChild_ == this) parent_->lastChild_ = previous_;
        --parent_->childCount_;
    }
    parent_ = previous_ = next_ = nullptr;
}

void XML_ELEMENT::ClearElement() {
    name_.Release();
    text_.Release();
    while (firstAttribute_ != nullptr) {
        XML_ATTRIBUTE* next = firstAttribute_->next_;
        delete firstAttribute_;
        firstAttribute_ = next;
    }
    lastAttribute_ = nullptr;
    attributeCount_ = 0;
    // Deleting without recursion: each element's children are spliced in
    // front of the work list before it goes, so depth costs no stack.
    XML_ELEMENT* pending = firstChild_;
    firstChild_ = lastChild_ = nullptr;
    childCount_ = 0;
    while (pending != nullptr) {
        XML_ELEMENT* e = pending;
        pending = e->next_;
        // With a and b pending and a holding c and d, d is linked to b and the list becomes c, d,
        // b.
        if (e->lastChild_ != nullptr) {
            e->lastChild_->next_ = pending;
            pending = e->firstChild_;
        }
        // The destructor calls ClearElement again; without emptying these, it would delete the
        // children that are now on the work list.
        e->firstChild_ = e->lastChild_ = nullptr;
        e->childCount_ = 0;
        delete e;
    }
}

XML_RESULT XML_ELEMENT::Clone(XML_ELEMENT** copy, int deep, int copyUserValue) const {
    return CloneAt(copy, deep, copyUserValue, 0);
}

XML_RESULT XML_ELEMENT::CloneAt(XML_ELEMENT** copy, int deep, int copyUserValue,
                                int32_t depth) const {
    *copy = nullptr;
    // Bounds the recursion. The starting element is depth 0, so at most kXmlMaxDepth levels are
    // copied, and a deeper tree reports XML_NO_MEMORY.
    if (depth >= kXmlMaxDepth) return XML_NO_MEMORY;
    XML_ELEMENT* made = new (std::nothrow) XML_ELEMENT;
    if (made == nullptr) return XML_NO_MEMORY;
    *copy = made;
    // A name or text that cannot be copied is left out rather than failing.
    (void)made->SetName(name_.Get());
    // SetText would turn a null text into "", so a null one is skipped and stays null in the copy.
    if (text_.Get() != nullptr) (void)made->SetText(text_.Get());
    if (copyUserValue) made->userValue_ = userValue_;
    for (const XML_ATTRIBUTE* a = firstAttribute_; a != nullptr; a = a->next_) {
        XML_ATTRIBUTE* attributeCopy = nullptr;
        if (a->CloneAttribute(&attributeCopy) != XML_OK) return XML_NO_MEMORY;
        made->AppendAttributeNode(attributeCopy);
    }
    if (!deep) return XML_OK;
    for (const XML_ELEMENT* c = firstChild_; c != nullptr; c = c->next_) {
        XML_ELEMENT* childCopy = nullptr;
        XML_RESULT result = c->CloneAt(&childCopy, deep, copyUserValue, depth + 1);
        // Attached before the result is checked, so a partial child belongs to the copy and is
        // freed with it. A null child is ignored by AppendChildElement.
        made->AppendChildElement(childCopy);
        if (result != XML_OK) return result;
    }
    return XML_OK;
}
