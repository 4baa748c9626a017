/*
 * Tests links on their own, without a task pool: what they save and load, how they answer for
 * missing ends, and how they leave a list. The plugs and links are built by hand for each test.
 */
#include "engine/link.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/object_test_support.h"
#include "engine/plug.h"
#include "foundation/xml/xml_document.h"

using objecttest::Parse;

namespace {

// Joins the attributes as name=value, each followed by a blank, in stored order, so one comparison
// checks names, values and order.
std::string WrittenAttributes(const XML_ELEMENT* element) {
    std::string written;
    for (XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute())
        written += std::string(a->AttributeName()) + "=" + a->AttributeValue() + " ";
    return written;
}

}  // namespace

TEST(Link, SavesTheEndsItHasAndReadsActive) {
    OBJECT from(nullptr), to(nullptr);
    // Longer than an object name may be; the saved name is expected to have 199 characters.
    from.SetObjectName(std::string(250, 'f').c_str());
    to.SetObjectName("Stop");
    OBJECT_PLUG* out = new OBJECT_PLUG(PlugOut, 0, 0, 2, 1);
    OBJECT_PLUG* in = new OBJECT_PLUG(PlugIn, 0, 0, 0, -1);
    from.AddPlug(out);
    to.AddPlug(in);

    OBJECT_LINK link(out, in);
    XML_DOCUMENT document;
    ASSERT_EQ(link.SaveLink(document.RootElement()), 0);
    EXPECT_EQ(WrittenAttributes(document.RootElement()),
              "FromObject=" + std::string(199, 'f') + " FromPlug=2 ToObject=Stop ToPlug=0 Active=1 ");

    // A plug that was added to no object. Its owner name is saved as empty text, while the null
    // end writes no attributes at all.
    OBJECT_PLUG loosePlug(PlugIn, 0, 0, 4, 0);
    OBJECT_LINK halfLink(nullptr, &loosePlug);
    halfLink.ToggleLinkActive();
    XML_DOCUMENT half;
    halfLink.SaveLink(half.RootElement());
    EXPECT_EQ(WrittenAttributes(half.RootElement()), "ToObject= ToPlug=4 Active=0 ");

    const struct {
        const char* element;
        int32_t active;
    } cases[] = {{"<LINK/>", 1}, {"<LINK Active=\"0\"/>", 0}, {"<LINK Active=\"7\"/>", 7}};
    for (const auto& c : cases) {
        XML_DOCUMENT parsed;
        XML_ELEMENT* root = Parse(&parsed, c.element);
        ASSERT_NE(root, nullptr);
        OBJECT_LINK loaded(out, in);
        // Switches the link off first, so that the 1 expected for a missing attribute must come
        // from LoadLink and not from the constructor.
        loaded.ToggleLinkActive();
        EXPECT_EQ(loaded.LoadLink(root), 0);
        EXPECT_EQ(loaded.IsLinkActive(), c.active) << c.element;
    }
}

TEST(Link, EndsAndListOperations) {
    OBJECT owner(nullptr);
    OBJECT_PLUG* plug = new OBJECT_PLUG(PlugOut, 0, 0, 5, 0);
    owner.AddPlug(plug);
    // Covers a missing end on either side, and a link from a plug to itself.
    OBJECT_LINK a(plug, nullptr), b(nullptr, plug), c(plug, plug);
    EXPECT_EQ(a.LinkFromObject(), &owner);
    EXPECT_EQ(a.LinkToObject(), nullptr);
    EXPECT_EQ(a.LinkFromPlugId(), 5);
    EXPECT_EQ(a.LinkToPlugId(), 0);
    EXPECT_EQ(b.LinkFromPlugId(), 0);
    EXPECT_EQ(c.LinkToObject(), &owner);

    // Builds the list a, b, c by hand, setting both directions since each setter changes one
    // pointer only. Detaching b must then join a and c both ways.
    a.SetNextLink(&b);
    b.SetPrevLink(&a);
    b.SetNextLink(&c);
    c.SetPrevLink(&b);
    b.DetachLink();
    EXPECT_EQ(a.NextLink(), &c);
    EXPECT_EQ(c.PrevLink(), &a);
    EXPECT_EQ(b.NextLink(), nullptr);
    EXPECT_EQ(b.PrevLink(), nullptr);

    EXPECT_EQ(b.IsLinkSelected(), 0);
    b.SelectLink();
    EXPECT_EQ(b.IsLinkSelected(), 1);
    b.DeselectLink();
    EXPECT_EQ(b.IsLinkSelected(), 0);
}
