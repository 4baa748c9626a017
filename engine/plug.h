// A connection point of an object. Links name their plugs by Id; a
// CONDITION picks the plug whose Val equals its verdict.
#pragma once

#include <cstdint>

#include "engine/keywords.h"

class OBJECT;
class XML_ELEMENT;

enum PLUG_TYPE { PlugIn = 0, PlugOut = 1 };

enum PLUG_ATTRIBUTE_ID {
    PlugAttrType = 1,
    PlugAttrDir = 2,
    PlugAttrPos = 3,
    PlugAttrId = 4,
    PlugAttrVal = 5,
};

extern const ATTRIBUTE_ENTRY PlugAttributeTable[];
extern const int PlugAttributeTableCount;
extern const NAME_VALUE PlugTypeTable[];
extern const int PlugTypeTableCount;
extern const NAME_VALUE PlugDirTable[];
extern const int PlugDirTableCount;

class OBJECT_PLUG {
public:
    OBJECT_PLUG(int32_t type, int32_t dir, int32_t pos, int32_t id, int32_t val);
    OBJECT_PLUG(const OBJECT_PLUG&) = delete;
    OBJECT_PLUG& operator=(const OBJECT_PLUG&) = delete;

    // 0, or -1 and "" for an id the plug does not have.
    int GetAttributeText(int32_t id, char* buffer, int capacity);
    int SetAttributeText(int32_t id, const char* text);
    int SetAttributeByName(const char* name, const char* text);
    // The first negative answer of the XML model, else 0.
    int SaveToElement(XML_ELEMENT* element);
    // Names the plug does not have are passed over; answers 0.
    int LoadFromElement(XML_ELEMENT* element);

    OBJECT* PlugOwner() const { return owner_; }
    void SetPlugOwner(OBJECT* owner) { owner_ = owner; }
    OBJECT_PLUG* NextPlug() const { return next_; }
    void SetNextPlug(OBJECT_PLUG* plug) { next_ = plug; }
    OBJECT_PLUG* PrevPlug() const { return previous_; }
    void SetPrevPlug(OBJECT_PLUG* plug) { previous_ = plug; }
    int32_t PlugType() const { return type_; }
    int32_t PlugDir() const { return dir_; }
    int32_t PlugPos() const { return pos_; }
    int32_t PlugId() const { return id_; }
    int32_t PlugVal() const { return val_; }
    void CopyOwnerName(char* buffer, int capacity) const;

    // Editing front end: the direction the plug's links suggest, or -1.
    int32_t PlugLinkAngle() const;
    // Editing front end: turns the plug to the free right angle nearest angle.
    void AutoPlugDirection(int32_t angle);
    // Editing front end: the right angle taken, or 0 when another plug of the
    // owner faces that way already.
    int32_t SetPlugDirection(int32_t angle);

private:
    OBJECT* owner_ = nullptr;
    OBJECT_PLUG* next_ = nullptr;
    OBJECT_PLUG* previous_ = nullptr;
    int32_t type_;
    int32_t dir_;
    int32_t pos_;
    int32_t id_;
    int32_t val_;
};
