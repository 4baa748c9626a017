/*
 * Tests OBJECT_PLUG loose and attached to an OBJECT: reading attributes from XML and writing them
 * back, naming the owner, and working out directions from links and from the owner's other plugs.
 * Plugs handed to AddPlug are not deleted here, while loose ones live on the stack or are deleted
 * by the test. The direction test is one sequence: each step starts from the direction the step
 * before left.
 */
#include "engine/plug.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/object_test_support.h"
#include "foundation/xml/xml_document.h"

using objecttest::Parse;
using objecttest::RECORDING_POOL;

namespace {

std::string PlugText(OBJECT_PLUG* plug, int32_t id) {
    char text[100];
    plug->GetAttributeText(id, text, sizeof text);
    return text;
}

// The caller deletes the plug. Null means that Parse gave no root.
OBJECT_PLUG* LoadPlug(XML_DOCUMENT* document, const std::string& element) {
    XML_ELEMENT* root = Parse(document, element);
    if (root == nullptr) return nullptr;
    OBJECT_PLUG* plug = new OBJECT_PLUG(PlugIn, 0, 0, 0, -1);
    plug->LoadFromElement(root);
    return plug;
}

}  // namespace

TEST(Plug, AttributeTextsReadKeywordsWithoutCaseAndDirectionsByFirstCharacter) {
    // Type must match a whole keyword, so "output" ends as in. Dir goes by its first character:
    // "270abc" gives 270, while "-90" and " 90" start with a sign and a blank and give 0.
    const struct {
        const char* element;
        int32_t type, dir;
    } cases[] = {
        {"<PLUG Type=\"OUT\"/>", PlugOut, 0},
        {"<PLUG Type=\"output\"/>", PlugIn, 0},
        {"<PLUG Dir=\"north\"/>", PlugIn, 90},
        {"<PLUG Dir=\"90\"/>", PlugIn, 90},
        {"<PLUG Dir=\"-90\"/>", PlugIn, 0},
        {"<PLUG Dir=\" 90\"/>", PlugIn, 0},
        {"<PLUG Dir=\"West\"/>", PlugIn, 180},
        {"<PLUG Dir=\"270abc\"/>", PlugIn, 270},
        {"<PLUG><Type>out</Type><Dir>south</Dir></PLUG>", PlugOut, 270},
    };
    for (const auto& c : cases) {
        XML_DOCUMENT document;
        OBJECT_PLUG* plug = LoadPlug(&document, c.element);
        ASSERT_NE(plug, nullptr) << c.element;
        EXPECT_EQ(plug->PlugType(), c.type) << c.element;
        EXPECT_EQ(plug->PlugDir(), c.dir) << c.element;
        delete plug;
    }

    XML_DOCUMENT document;
    // The lower-case name is passed over, or the plug would have turned to out: attribute names
    // count case although the keyword values do not.
    OBJECT_PLUG* bare = LoadPlug(&document, "<PLUG type=\"out\" Colour=\"red\"/>");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->PlugType(), PlugIn);
    EXPECT_EQ(bare->PlugDir(), 0);
    EXPECT_EQ(bare->PlugPos(), 0);
    EXPECT_EQ(bare->PlugId(), 0);
    EXPECT_EQ(bare->PlugVal(), -1);
    EXPECT_EQ(bare->SetAttributeByName("Colour", "red"), -1);
    EXPECT_EQ(bare->SetAttributeText(6, "1"), -1);
    // Filled beforehand, so that the check below shows the failed read emptying the buffer.
    char text[10] = "x";
    EXPECT_EQ(bare->GetAttributeText(6, text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    delete bare;
}

TEST(Plug, SavesAttributesInTableOrderAndAnUnknownTypeAsEmpty) {
    // Type 5 has no keyword, which is why it is saved as an empty text.
    OBJECT_PLUG plug(5, 270, 12, 3, 0);
    XML_DOCUMENT document;
    XML_ELEMENT* element = document.RootElement();
    ASSERT_EQ(plug.SaveToElement(element), 0);
    std::string written;
    for (XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute())
        written += std::string(a->AttributeName()) + "=" + a->AttributeValue() + " ";
    EXPECT_EQ(written, "Dir=270 Id=3 Pos=12 Type= Val=0 ");

    // Starts as out, so ending as in proves that the empty Type was read and not skipped.
    OBJECT_PLUG reread(PlugOut, 0, 0, 0, -1);
    reread.LoadFromElement(element);
    EXPECT_EQ(reread.PlugType(), PlugIn);
    EXPECT_EQ(reread.PlugDir(), 270);
    EXPECT_EQ(reread.PlugPos(), 12);
    EXPECT_EQ(reread.PlugId(), 3);
    EXPECT_EQ(reread.PlugVal(), 0);
    EXPECT_EQ(PlugText(&reread, PlugAttrType), "in");
}

TEST(Plug, OwnerName) {
    OBJECT_PLUG loose(PlugIn, 0, 0, 1, 0);
    char name[20] = "x";
    loose.CopyOwnerName(name, sizeof name);
    EXPECT_STREQ(name, "");
    OBJECT owner(nullptr);
    owner.SetObjectName("Timer");
    OBJECT_PLUG* plug = new OBJECT_PLUG(PlugOut, 0, 0, 1, 0);
    // AddPlug has to set the plug's owner, since CopyOwnerName finds the name through it.
    owner.AddPlug(plug);
    plug->CopyOwnerName(name, sizeof name);
    EXPECT_STREQ(name, "Timer");
}

TEST(Plug, LinkAnglePointsAlongTheLinks) {
    RECORDING_POOL pool;
    OBJECT left(&pool), right(&pool), below(&pool);
    // Positions grow to the right and downwards, so right lies due east of left and below lies due
    // south.
    right.MoveTo(400, 0);
    below.MoveTo(0, 400);
    OBJECT_PLUG* out = new OBJECT_PLUG(PlugOut, 0, 0, 1, 0);
    OBJECT_PLUG* unlinked = new OBJECT_PLUG(PlugOut, 0, 0, 2, 0);
    left.AddPlug(out);
    left.AddPlug(unlinked);
    OBJECT_PLUG* in = new OBJECT_PLUG(PlugIn, 0, 0, 1, 0);
    right.AddPlug(in);
    OBJECT_PLUG* belowIn = new OBJECT_PLUG(PlugIn, 0, 0, 1, 0);
    below.AddPlug(belowIn);

    pool.Link(out, in);
    EXPECT_EQ(out->PlugLinkAngle(), 0);    // towards the object it leads to
    EXPECT_EQ(in->PlugLinkAngle(), 180);   // towards where its link comes from
    EXPECT_EQ(unlinked->PlugLinkAngle(), -1);
    // A plain average of 0 and 270 would be 135, pointing away from both objects; the expected 315
    // lies between them across the zero.
    pool.Link(out, belowIn);
    EXPECT_EQ(out->PlugLinkAngle(), 315);  // east and south together
    EXPECT_EQ(belowIn->PlugLinkAngle(), 90);

    // A plug without an owner, or whose owner has no pool, answers -1 just like one without links.
    OBJECT_PLUG loose(PlugOut, 0, 0, 1, 0);
    EXPECT_EQ(loose.PlugLinkAngle(), -1);
    OBJECT orphan(nullptr);
    OBJECT_PLUG* orphanPlug = new OBJECT_PLUG(PlugOut, 0, 0, 1, 0);
    orphan.AddPlug(orphanPlug);
    EXPECT_EQ(orphanPlug->PlugLinkAngle(), -1);
}

TEST(Plug, DirectionsAvoidThoseOtherPlugsFace) {
    OBJECT object(nullptr);
    OBJECT_PLUG* east = new OBJECT_PLUG(PlugOut, 0, 0, 1, 0);
    OBJECT_PLUG* north = new OBJECT_PLUG(PlugIn, 90, 0, 2, 0);
    object.AddPlug(east);
    object.AddPlug(north);

    // 100 is 10 away from 90, 80 from 180, 100 from 0 and 170 from 270.
    east->AutoPlugDirection(100);  // north is taken; west is nearest of the rest
    EXPECT_EQ(east->PlugDir(), 180);
    east->AutoPlugDirection(260);  // south is free
    EXPECT_EQ(east->PlugDir(), 270);
    // The plug's own direction does not count as taken, so 275 keeps 270.
    east->AutoPlugDirection(275);  // already there
    EXPECT_EQ(east->PlugDir(), 270);

    // 80 goes to 90, so this 0 is a refusal and the direction stays 270.
    EXPECT_EQ(east->SetPlugDirection(80), 0);  // 90 is north's
    EXPECT_EQ(east->PlugDir(), 270);
    // This 0 is the angle taken for 10 and looks the same as the refusal above; PlugDir tells them
    // apart.
    EXPECT_EQ(east->SetPlugDirection(10), 0);
    EXPECT_EQ(east->PlugDir(), 0);
    EXPECT_EQ(east->SetPlugDirection(180), 180);

    // Without an owner neither call turns the plug.
    OBJECT_PLUG loose(PlugOut, 0, 0, 1, 0);
    loose.AutoPlugDirection(90);
    EXPECT_EQ(loose.SetPlugDirection(90), 0);
    EXPECT_EQ(loose.PlugDir(), 0);
}
