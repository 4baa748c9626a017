/*
 * Implements a link between two plugs: finding the objects at its ends, unhooking it from a doubly
 * linked list, and saving and loading it as XML attributes. Either plug may be null.
 */
#include "engine/link.h"

#include "engine/object.h"
#include "engine/plug.h"
#include "foundation/xml/xml_element.h"

namespace {

// Link ends are named by object names, which the reader keeps to 199 characters.
constexpr int kLinkObjectNameCapacity = 200;

// Writes nothing for a missing plug, so a link with one end has no attributes for the other.
void SaveLinkEnd(XML_ELEMENT* element, const OBJECT_PLUG* plug, const char* objectAttribute,
                 const char* plugAttribute) {
    if (plug == nullptr) return;
    char name[kLinkObjectNameCapacity];
    plug->CopyOwnerName(name, sizeof name);
    element->AddAttributeWithValue(objectAttribute, name);
    element->AddAttributeWithInt(plugAttribute, plug->PlugId());
}

}  // namespace

OBJECT_LINK::OBJECT_LINK(OBJECT_PLUG* from, OBJECT_PLUG* to) : from_(from), to_(to) {}

OBJECT* OBJECT_LINK::LinkFromObject() const {
    return from_ != nullptr ? from_->PlugOwner() : nullptr;
}

OBJECT* OBJECT_LINK::LinkToObject() const {
    return to_ != nullptr ? to_->PlugOwner() : nullptr;
}

// Plug ids can be 0 themselves, so a 0 does not prove that the plug is missing.
int32_t OBJECT_LINK::LinkFromPlugId() const {
    return from_ != nullptr ? from_->PlugId() : 0;
}

int32_t OBJECT_LINK::LinkToPlugId() const {
    return to_ != nullptr ? to_->PlugId() : 0;
}

// The neighbours are joined before the link's own pointers are cleared, since those pointers lead
// to them. Whoever keeps the head of the list must update it separately.
void OBJECT_LINK::DetachLink() {
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
    previous_ = nullptr;
    next_ = nullptr;
}

int OBJECT_LINK::SaveLink(XML_ELEMENT* element) const {
    if (element == nullptr) return 0;
    SaveLinkEnd(element, from_, "FromObject", "FromPlug");
    SaveLinkEnd(element, to_, "ToObject", "ToPlug");
    element->AddAttributeWithInt("Active", active_);
    return 0;
}

// Restores the active state alone; the ends are set by the constructor. Any number is kept as it
// stands.
int OBJECT_LINK::LoadLink(XML_ELEMENT* element) {
    active_ = element != nullptr ? element->AttributeInt("Active", 1) : 1;
    return 0;
}
