// A link from a plug of one object to a plug of another (or the same)
// object. The task pool owns its links; a link owns neither plug.
#pragma once

#include <cstdint>

class OBJECT;
class OBJECT_PLUG;
class XML_ELEMENT;

class OBJECT_LINK {
public:
    OBJECT_LINK(OBJECT_PLUG* from, OBJECT_PLUG* to);
    OBJECT_LINK(const OBJECT_LINK&) = delete;
    OBJECT_LINK& operator=(const OBJECT_LINK&) = delete;

    OBJECT_LINK* NextLink() const { return next_; }
    void SetNextLink(OBJECT_LINK* link) { next_ = link; }
    OBJECT_LINK* PrevLink() const { return previous_; }
    void SetPrevLink(OBJECT_LINK* link) { previous_ = link; }
    OBJECT_PLUG* LinkFromPlug() const { return from_; }
    OBJECT_PLUG* LinkToPlug() const { return to_; }
    OBJECT* LinkFromObject() const;
    OBJECT* LinkToObject() const;
    // 0 when the plug is missing.
    int32_t LinkFromPlugId() const;
    int32_t LinkToPlugId() const;
    int32_t IsLinkActive() const { return active_; }
    void ToggleLinkActive() { active_ = active_ == 0 ? 1 : 0; }
    // Joins the neighbours to each other and forgets them.
    void DetachLink();

    // FromObject/FromPlug, ToObject/ToPlug for the plugs it has, then Active.
    int SaveLink(XML_ELEMENT* element) const;
    // Active from the element, 1 when absent.
    int LoadLink(XML_ELEMENT* element);

    int32_t IsLinkSelected() const { return selected_; }
    void SelectLink() { selected_ = 1; }
    void DeselectLink() { selected_ = 0; }

private:
    OBJECT_PLUG* from_;
    OBJECT_PLUG* to_;
    OBJECT_LINK* previous_ = nullptr;
    OBJECT_LINK* next_ = nullptr;
    int32_t active_ = 1;
    int32_t selected_ = 0;
};
