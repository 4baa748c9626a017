/*
 * Keeps a plug's five values, turns them into text and XML and back, and works out which way the
 * plug faces. Loading finds each XML name in PlugAttributeTable and sets the value by the row's
 * id; saving walks the same table. The direction code asks the owning object which directions are
 * free and reaches the links through that object's pool, so a plug without an owner gets no angle
 * and keeps its direction.
 */
#include "engine/plug.h"

#include "engine/drawing.h"
#include "engine/link.h"
#include "engine/object.h"
#include "engine/object_owner.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

const ATTRIBUTE_ENTRY PlugAttributeTable[] = {
    {"Dir", PlugAttrDir, AttributeAsXmlAttribute},
    {"Id", PlugAttrId, AttributeAsXmlAttribute},
    {"Pos", PlugAttrPos, AttributeAsXmlAttribute},
    {"Type", PlugAttrType, AttributeAsXmlAttribute},
    {"Val", PlugAttrVal, AttributeAsXmlAttribute},
};
const int PlugAttributeTableCount = sizeof PlugAttributeTable / sizeof PlugAttributeTable[0];

const NAME_VALUE PlugTypeTable[] = {
    {"in", PlugIn},
    {"out", PlugOut},
};
const int PlugTypeTableCount = sizeof PlugTypeTable / sizeof PlugTypeTable[0];

const NAME_VALUE PlugDirTable[] = {
    {"east", 0},
    {"north", 90},
    {"south", 270},
    {"west", 180},
};
const int PlugDirTableCount = sizeof PlugDirTable / sizeof PlugDirTable[0];

namespace {

constexpr int kPlugTextCapacity = 1000;

// Digits first read as a number; anything else, a sign included, as a word.
int32_t ParseDirection(const char* text) {
    // "180" and "west" both give 180. A number is taken as it stands, so 45 is stored although it
    // is no right angle.
    if (text != nullptr && text[0] >= '0' && text[0] <= '9') return ToLong(text);
    return EnumValueByName(PlugDirTable, PlugDirTableCount, text);
}

}  // namespace

OBJECT_PLUG::OBJECT_PLUG(int32_t type, int32_t dir, int32_t pos, int32_t id, int32_t val)
    : type_(type), dir_(dir), pos_(pos), id_(id), val_(val) {}

int OBJECT_PLUG::GetAttributeText(int32_t id, char* buffer, int capacity) {
    switch (id) {
    case PlugAttrType: EnumNameByValue(type_, PlugTypeTable, PlugTypeTableCount, buffer, capacity); return 0;
    case PlugAttrDir: IntToString(dir_, buffer, capacity); return 0;
    case PlugAttrPos: IntToString(pos_, buffer, capacity); return 0;
    case PlugAttrId: IntToString(id_, buffer, capacity); return 0;
    case PlugAttrVal: IntToString(val_, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return -1;
    }
}

int OBJECT_PLUG::SetAttributeText(int32_t id, const char* text) {
    switch (id) {
    case PlugAttrType: type_ = EnumValueByName(PlugTypeTable, PlugTypeTableCount, text); return 0;
    case PlugAttrDir: dir_ = ParseDirection(text); return 0;
    case PlugAttrPos: pos_ = ToLong(text); return 0;
    case PlugAttrId: id_ = ToLong(text); return 0;
    case PlugAttrVal: val_ = ToLong(text); return 0;
    default: return -1;
    }
}

int OBJECT_PLUG::SetAttributeByName(const char* name, const char* text) {
    const ATTRIBUTE_ENTRY* row = FindAttributeEntry(PlugAttributeTable, PlugAttributeTableCount, name);
    return row != nullptr ? SetAttributeText(row->id, text) : -1;
}

int OBJECT_PLUG::SaveToElement(XML_ELEMENT* element) {
    if (element == nullptr) return 0;
    char text[kPlugTextCapacity];
    for (int i = 0; i < PlugAttributeTableCount; ++i) {
        // The answer needs no check, since each id in the table has a case in GetAttributeText.
        GetAttributeText(PlugAttributeTable[i].id, text, sizeof text);
        int result = element->AddAttributeWithValue(PlugAttributeTable[i].name, text);
        if (result < 0) return result;
    }
    return 0;
}

int OBJECT_PLUG::LoadFromElement(XML_ELEMENT* element) {
    if (element == nullptr) return 0;
    // Unknown names are passed over because the answer is dropped. Children come after attributes,
    // so a child replaces an attribute of the same name.
    for (XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute())
        SetAttributeByName(a->AttributeName(), a->AttributeValue());
    for (XML_ELEMENT* child = element->FirstChild(); child != nullptr; child = child->NextSibling())
        SetAttributeByName(child->ElementName(), child->ElementText());
    return 0;
}

void OBJECT_PLUG::CopyOwnerName(char* buffer, int capacity) const {
    if (owner_ == nullptr) {
        CopyBounded(buffer, "", capacity);
        return;
    }
    owner_->CopyObjectName(buffer, capacity);
}

// Adds up the offsets of all links at this plug, so that several links give one common direction;
// -1 means that there is none.
int32_t OBJECT_PLUG::PlugLinkAngle() const {
    if (owner_ == nullptr || owner_->Owner() == nullptr) return -1;
    if (type_ != PlugIn && type_ != PlugOut) return -1;
    int32_t dx = 0;
    int32_t dy = 0;
    for (OBJECT_LINK* link = owner_->Owner()->FirstLink(); link != nullptr; link = link->NextLink()) {
        // An output is the from end of its links and an input the to end, so only that end is
        // compared.
        const OBJECT_PLUG* end = type_ == PlugOut ? link->LinkFromPlug() : link->LinkToPlug();
        if (end != this) continue;
        OBJECT* from = link->LinkFromObject();
        OBJECT* to = link->LinkToObject();
        if (from == nullptr || to == nullptr) continue;
        RECT32 fromOutline;
        RECT32 toOutline;
        from->GetOutline(&fromOutline);
        to->GetOutline(&toOutline);
        dx += fromOutline.left - toOutline.left;
        dy += fromOutline.top - toOutline.top;
    }
    // Reached with no usable link, with outlines at the same corner, or when the offsets cancel
    // out.
    if (dx == 0 && dy == 0) return -1;
    // Screen coordinates grow downwards while angles turn counter-clockwise.
    return type_ == PlugIn ? VectorAngle(dx, -dy) : VectorAngle(-dx, dy);
}

void OBJECT_PLUG::AutoPlugDirection(int32_t angle) {
    if (owner_ == nullptr) return;
    int32_t nearest = NearestRightAngle(angle);
    // Comes before the test for a free direction, because this plug itself makes its own direction
    // count as taken.
    if (nearest == dir_) return;
    if (owner_->IsDirectionFree(nearest)) {
        dir_ = nearest;
        return;
    }
    static const int32_t directions[] = {0, 90, 180, 270};
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (int32_t candidate : directions) {
        // The present direction stays a candidate for the same reason, so the plug turns only if a
        // free one is nearer to the angle.
        if (candidate != dir_ && !owner_->IsDirectionFree(candidate)) continue;
        int32_t distance = AngleDistance(candidate, angle);
        // On a tie the earlier candidate stays, so the order of the array decides.
        if (best < 0 || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (best >= 0) dir_ = best;
}

// Tries a single direction and, unlike AutoPlugDirection, looks for no other when it is taken. The
// answer 0 stands for a refusal as well as for east.
int32_t OBJECT_PLUG::SetPlugDirection(int32_t angle) {
    if (owner_ == nullptr) return 0;
    if (!IsRightAngle(angle)) angle = NearestRightAngle(angle);
    if (!owner_->IsDirectionFree(angle)) return 0;
    dir_ = angle;
    return angle;
}
