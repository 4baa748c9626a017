/*
 * Exercises the element, attribute and document model and the list and table conversions in
 * memory, without files. Most trees are built through the Child helper, and ExpectConsistent then
 * checks the links after elements have been moved, cloned or made the root. Elements on the stack
 * own the children added to them, so a test deletes by hand only what it has detached or cloned
 * and not placed in a tree again.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_lists.h"

namespace {

// The new child belongs to parent; the returned pointer is only for reaching it. A failed add is
// reported but does not stop the test.
XML_ELEMENT* Child(XML_ELEMENT* parent, const char* name) {
    XML_ELEMENT* child = nullptr;
    EXPECT_EQ(parent->AddChild(name, &child), XML_OK);
    return child;
}

// Walks the whole subtree and checks every link against its neighbours.
void ExpectConsistent(const XML_ELEMENT* element) {
    int32_t count = 0;
    const XML_ELEMENT* previous = nullptr;
    for (const XML_ELEMENT* c = element->FirstChild(); c != nullptr; c = c->NextSibling()) {
        EXPECT_EQ(c->Parent(), element);
        EXPECT_EQ(c->PreviousSibling(), previous);
        ExpectConsistent(c);
        previous = c;
        ++count;
    }
    // previous is now the last child seen, or null if there were none, so an empty element must
    // have a null LastChild and a count of 0.
    EXPECT_EQ(element->LastChild(), previous);
    EXPECT_EQ(element->ChildCount(), count);
}

TEST(XmlModel, LookupsCompareNamesExactly) {
    XML_ELEMENT root;
    XML_ELEMENT* dir = Child(&root, "dir");
    // A child without a name is found by both "" and nullptr, as the two lookups below show.
    XML_ELEMENT* unnamed = Child(&root, nullptr);
    XML_ELEMENT* second = Child(&root, "dir");
    EXPECT_EQ(root.FindChild("DIR"), nullptr);
    EXPECT_EQ(root.FindChild("dir"), dir);
    EXPECT_EQ(root.FindChild(""), unnamed);
    EXPECT_EQ(root.FindChild(nullptr), unnamed);
    EXPECT_EQ(dir->NextSiblingSameName(), second);
    EXPECT_EQ(second->NextSiblingSameName(), nullptr);
}

// The tree is x(a(b(c)), c(x)). In document order that is x, a, b, the deep c, the later c and the
// inner x.
TEST(XmlModel, DocumentOrderRunsThroughTheWholeDocument) {
    XML_ELEMENT root;
    ASSERT_EQ(root.SetName("x"), XML_OK);
    XML_ELEMENT* a = Child(&root, "a");
    XML_ELEMENT* deep = Child(Child(a, "b"), "c");
    XML_ELEMENT* later = Child(&root, "c");
    XML_ELEMENT* x = Child(later, "x");
    EXPECT_EQ(root.NextInDocumentOrderNamed("x"), x);  // never the root itself
    EXPECT_EQ(x->NextInDocumentOrderNamed("x"), nullptr);
    EXPECT_EQ(deep->NextInDocumentOrder(), later);     // on into the ancestors' siblings
    EXPECT_EQ(deep->NextInDocumentOrderNamed("c"), later);
    EXPECT_EQ(root.NextInDocumentOrderNamed("c"), deep);
}

// The default stands in only for a missing attribute. One that is present but holds no number,
// such as "abc", reads as 0 and not as the default 5.
TEST(XmlModel, AttributeReaders) {
    XML_ELEMENT e;
    ASSERT_EQ(e.AddAttributeWithValue("empty", ""), XML_OK);
    ASSERT_EQ(e.AddAttributeWithValue("mixed", "12abc"), XML_OK);
    ASSERT_EQ(e.AddAttributeWithValue("word", "abc"), XML_OK);
    ASSERT_EQ(e.AddAttributeWithValue("neg", "  -3"), XML_OK);
    char out[8];
    e.AttributeText("missing", "dflt", out, sizeof out);
    EXPECT_STREQ(out, "dflt");
    e.AttributeText("empty", "dflt", out, sizeof out);
    EXPECT_STREQ(out, "");
    // A capacity of 3 leaves two characters and the terminator, so "12abc" is cut to "12".
    e.AttributeText("mixed", "", out, 3);
    EXPECT_STREQ(out, "12");
    EXPECT_EQ(e.AttributeInt("mixed", 5), 12);
    EXPECT_EQ(e.AttributeInt("word", 5), 0);
    EXPECT_EQ(e.AttributeInt("missing", 5), 5);
    EXPECT_EQ(e.AttributeInt("neg", 5), -3);
    EXPECT_EQ(e.AttributeBool("mixed", 0), 1);
    // -3 reads as false even though it is not zero and the default is 1.
    EXPECT_EQ(e.AttributeBool("neg", 1), 0);
    EXPECT_EQ(e.AttributeBool("missing", 1), 1);
}

TEST(XmlModel, DuplicateAttributeNamesActOnTheFirst) {
    XML_ELEMENT e;
    ASSERT_EQ(e.AddAttributeWithValue("a", "1"), XML_OK);
    // The Add calls append without looking for the name, while the Set calls change the first
    // match. The list therefore goes from a=1, a=2 to a=3, a=2 and then gains b=4.
    ASSERT_EQ(e.AddAttributeWithInt("a", 2), XML_OK);
    EXPECT_EQ(e.AttributeCount(), 2);
    ASSERT_EQ(e.SetAttribute("a", "3"), XML_OK);
    ASSERT_EQ(e.SetAttributeInt("b", 4), XML_OK);  // appended when missing
    EXPECT_EQ(e.AttributeCount(), 3);
    EXPECT_STREQ(e.FirstAttribute()->AttributeValue(), "3");
    EXPECT_STREQ(e.FirstAttribute()->NextAttribute()->AttributeValue(), "2");
    EXPECT_EQ(e.FindAttribute("a"), e.FirstAttribute());
    EXPECT_STREQ(e.LastAttribute()->AttributeName(), "b");
    EXPECT_EQ(e.LastAttribute()->AttributeValueInt(), 4);
    ASSERT_EQ(e.SetAttribute("b", nullptr), XML_OK);
    EXPECT_STREQ(e.LastAttribute()->AttributeValue(), "");
}

TEST(XmlModel, ChildLookups) {
    XML_ELEMENT e;
    ASSERT_EQ(e.AddChildWithText("Name", "abc", nullptr), XML_OK);
    ASSERT_EQ(e.AddChildWithInt("Count", -12, nullptr), XML_OK);
    XML_ELEMENT* plug = Child(&e, "PLUG");
    ASSERT_EQ(plug->SetAttributeInt("Id", 3), XML_OK);
    XML_ELEMENT* longValue = Child(&e, "PLUG");
    std::string thousand(1000, 'v');
    ASSERT_EQ(longValue->SetAttribute("Id", thousand.c_str()), XML_OK);
    char out[8] = "x";
    EXPECT_EQ(e.ChildText("Name", out, sizeof out), 1);
    EXPECT_STREQ(out, "abc");
    // A missing child returns 0 and also empties the buffer, so the "abc" of the previous call
    // does not linger.
    EXPECT_EQ(e.ChildText("None", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(e.ChildInt("Count", 9), -12);
    EXPECT_EQ(e.ChildInt("None", 9), 9);
    EXPECT_EQ(e.FindChildByAttributeInt("Id", 3), plug);
    EXPECT_EQ(e.FindChildByAttribute("Id", "3"), plug);
    // Only the first 999 characters of the attribute take part.
    EXPECT_EQ(e.FindChildByAttribute("Id", thousand.substr(0, 999).c_str()), longValue);
    // A null value matches an element that lacks the attribute, so the first child, which has no
    // Missing, is the answer.
    EXPECT_EQ(e.FindChildByAttribute("Missing", nullptr), e.FirstChild());
}

TEST(XmlModel, SettersAndModes) {
    XML_ELEMENT e;
    // The block mode is set first to show that SetText puts the mode back to plain. Null text is
    // stored as "", whereas a null name stays null.
    e.SetTextMode(XML_TEXT_BLOCK);
    ASSERT_EQ(e.SetText(nullptr), XML_OK);
    EXPECT_STREQ(e.ElementText(), "");
    EXPECT_EQ(e.TextMode(), XML_TEXT_PLAIN);
    ASSERT_EQ(e.SetName("n"), XML_OK);
    ASSERT_EQ(e.SetName(nullptr), XML_OK);
    EXPECT_EQ(e.ElementName(), nullptr);
    // The smallest 32-bit integer is written as a subtraction because 2147483648 alone does not
    // fit an int.
    ASSERT_EQ(e.SetTextInt(-2147483647 - 1), XML_OK);
    EXPECT_EQ(e.ElementTextInt(), -2147483647 - 1);
    EXPECT_EQ(e.Reserved(), 0);
}

// Short texts live inside the node and long ones on the heap: every change
// between the two, and a text set from (part of) its own old value, must
// leave the right bytes behind. The lengths around 11 and 15 are the last
// that fit inline and the first that do not.
TEST(XmlModel, TextsChangeBetweenShortAndLong) {
    const std::string longText(300, 'x');
    // The order matters: it goes from short to long, long to short, through empty, and from long
    // to long, so each value is stored over an old one of a different or the same kind.
    const char* values[] = {"a", longText.c_str(), "bc", "", longText.c_str(), longText.c_str(),
                            "d", "0123456789a", "0123456789ab", "0123456789abcd",
                            "0123456789abcde", "0123456789abcdef", "0123456789abcde", "e"};
    XML_ELEMENT e;
    XML_ATTRIBUTE* a = nullptr;
    ASSERT_EQ(e.AddAttribute(&a), XML_OK);
    for (const char* value : values) {
        const std::string expected = value;
        ASSERT_EQ(e.SetName(value), XML_OK);
        ASSERT_EQ(e.SetText(value), XML_OK);
        ASSERT_EQ(a->SetAttributeName(value), XML_OK);
        ASSERT_EQ(a->SetAttributeValue(value), XML_OK);
        EXPECT_EQ(e.ElementName(), expected);
        EXPECT_EQ(e.ElementText(), expected);
        EXPECT_EQ(a->AttributeName(), expected);
        EXPECT_EQ(a->AttributeValue(), expected);
        const std::string tail = expected.empty() ? "" : expected.substr(1);
        // The argument points into the element's own text, one character in, so the setter must
        // not free or overwrite the old text before it has copied it. An empty text has no second
        // character, hence the offset 0.
        ASSERT_EQ(e.SetText(e.ElementText() + (expected.empty() ? 0 : 1)), XML_OK);
        ASSERT_EQ(a->SetAttributeValue(a->AttributeValue()), XML_OK);
        EXPECT_EQ(e.ElementText(), tail);
        EXPECT_EQ(a->AttributeValue(), expected);
    }
}

// Parsed nodes share their memory in blocks, yet each still belongs to itself:
// one taken out of its tree outlives the document, and changing or deleting
// it touches nothing else.
TEST(XmlModel, ParsedNodesOutliveTheirDocument) {
    XML_ELEMENT* kept = nullptr;
    XML_ATTRIBUTE* keptAttribute = nullptr;
    {
        XML_DOCUMENT document;
        std::string text = "<?xml version=\"1.0\"?><R>";
        for (int i = 0; i < 2000; ++i) text += "<E a=\"1\" b=\"two\">t</E>";
        text += "</R>";
        ASSERT_EQ(document.ParseText(text.c_str(), nullptr, nullptr), XML_OK);
        XML_ELEMENT* root = document.RootElement();
        kept = root->FirstChild()->NextSibling();
        // Once detached, the element is no longer freed with the document, and the test has to
        // delete it.
        kept->Detach();
        ASSERT_EQ(root->LastChild()->LastAttribute()->CloneAttribute(&keptAttribute), XML_OK);
        XML_ELEMENT* first = root->FirstChild();
        first->Detach();
        delete first;
        // Of 2000 children, one was detached to be kept and one was detached and deleted, which
        // leaves 1998. The cloned attribute took nothing out of the tree.
        EXPECT_EQ(root->ChildCount(), 1998);
    }
    EXPECT_STREQ(kept->ElementName(), "E");
    EXPECT_STREQ(kept->ElementText(), "t");
    EXPECT_EQ(kept->AttributeInt("a", 0), 1);
    // The new value is far longer than the parsed "two", so the surviving node has to take fresh
    // memory after its document is gone.
    ASSERT_EQ(kept->SetAttribute("b", std::string(100, 'y').c_str()), XML_OK);
    EXPECT_EQ(kept->FindAttribute("b")->AttributeValue(), std::string(100, 'y'));
    EXPECT_STREQ(keptAttribute->AttributeValue(), "two");
    delete keptAttribute;
    delete kept;
}

// Clearing drops the name, attributes and the whole subtree, but the user value and the text mode
// survive it.
TEST(XmlModel, ClearElementKeepsModeAndUserValue) {
    XML_ELEMENT e;
    ASSERT_EQ(e.SetName("a"), XML_OK);
    ASSERT_EQ(e.AddAttributeWithValue("x", "1"), XML_OK);
    Child(Child(&e, "b"), "c");
    e.SetUserValue(7);
    e.SetTextMode(XML_TEXT_BLOCK);
    e.ClearElement();
    EXPECT_EQ(e.UserValue(), 7);
    EXPECT_EQ(e.TextMode(), XML_TEXT_BLOCK);
    EXPECT_EQ(e.ElementName(), nullptr);
    EXPECT_EQ(e.ChildCount(), 0);
    EXPECT_EQ(e.AttributeCount(), 0);
    EXPECT_EQ(e.FirstChild(), nullptr);
}

TEST(XmlModel, DetachInsertAndAppend) {
    XML_ELEMENT root;
    XML_ELEMENT* a = Child(&root, "a");
    XML_ELEMENT* b = Child(&root, "b");
    XML_ELEMENT* c = Child(&root, "c");
    a->Detach();
    EXPECT_EQ(root.FirstChild(), b);
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->NextSibling(), nullptr);
    // The argument is the element that moves and the object is the one it lands in front of.
    // Putting a back also returns it to root, which frees it.
    c->InsertBefore(a);  // b a c
    EXPECT_EQ(b->NextSibling(), a);
    b->InsertBefore(c);  // c b a
    EXPECT_EQ(root.FirstChild(), c);
    EXPECT_EQ(root.LastChild(), a);
    ExpectConsistent(&root);
    // Appending null and inserting an element before itself must both leave the list as it is.
    root.AppendChildElement(nullptr);
    b->InsertBefore(b);
    ExpectConsistent(&root);
}

// Placing an element that is still linked elsewhere must not leave it in two
// lists at once.
TEST(XmlModel, PlacingDetachesFirst) {
    XML_ELEMENT one, two;
    XML_ELEMENT* moving = Child(&one, "moving");
    XML_ELEMENT* stays = Child(&one, "stays");
    XML_ELEMENT* target = Child(&two, "target");
    // moving is still linked in one at this point, so the call has to unlink it there first; one
    // is left with stays alone.
    two.AppendChildElement(moving);
    EXPECT_EQ(one.ChildCount(), 1);
    EXPECT_EQ(one.FirstChild(), stays);
    EXPECT_EQ(moving->Parent(), &two);
    ExpectConsistent(&one);
    ExpectConsistent(&two);

    // This takes the last child out of one, so its first and last links must both become null and
    // its count 0.
    target->InsertBefore(stays);
    EXPECT_EQ(one.ChildCount(), 0);
    EXPECT_EQ(two.FirstChild(), stays);
    ExpectConsistent(&one);
    ExpectConsistent(&two);

    // Moving within the same parent.
    two.AppendChildElement(stays);
    EXPECT_EQ(two.LastChild(), stays);
    EXPECT_EQ(two.FirstChild(), target);
    ExpectConsistent(&two);
}

TEST(XmlModel, ReplaceRootTakesAnElementFromInsideTheOldRoot) {
    XML_DOCUMENT document;
    ASSERT_EQ(document.RootElement()->SetName("old"), XML_OK);
    // inner sits two levels below the old root, so it must be unlinked from its parent before the
    // old tree can go without taking it along.
    XML_ELEMENT* inner = Child(Child(document.RootElement(), "a"), "inner");
    Child(inner, "leaf");
    document.ReplaceRoot(inner);
    ASSERT_EQ(document.RootElement(), inner);
    EXPECT_EQ(inner->Parent(), nullptr);
    ExpectConsistent(inner);
    document.ReplaceRoot(inner);  // itself: nothing happens
    EXPECT_STREQ(document.RootElement()->FirstChild()->ElementName(), "leaf");
}

TEST(XmlModel, CloneIsUnlinkedAndDeep) {
    XML_ELEMENT root;
    XML_ELEMENT* source = Child(&root, "src");
    ASSERT_EQ(source->SetText("t"), XML_OK);
    ASSERT_EQ(source->AddAttributeWithValue("a", "1"), XML_OK);
    ASSERT_EQ(source->AddAttributeWithValue("a", "2"), XML_OK);
    source->SetUserValue(9);
    XML_ELEMENT* kid = Child(source, "kid");
    kid->SetUserValue(5);
    Child(kid, "grandkid");

    XML_ELEMENT* copy = nullptr;
    // The second argument asks for the children and the third for the user values. The copy
    // carries both attributes named a, in their order, and its kid is a new element.
    ASSERT_EQ(source->Clone(&copy, 1, 1), XML_OK);
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->NextSibling(), nullptr);
    EXPECT_STREQ(copy->ElementText(), "t");
    EXPECT_EQ(copy->UserValue(), 9);
    EXPECT_EQ(copy->AttributeCount(), 2);
    EXPECT_STREQ(copy->LastAttribute()->AttributeValue(), "2");
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->FirstChild()->UserValue(), 5);
    EXPECT_NE(copy->FirstChild(), kid);
    ExpectConsistent(copy);
    // The copy can be placed beside its source without harm.
    source->InsertBefore(copy);
    EXPECT_EQ(root.ChildCount(), 2);
    ExpectConsistent(&root);

    XML_ELEMENT* shallow = nullptr;
    // With both flags 0 the copy has no grandkid and its user value is 0 instead of 5. The text is
    // null because kid never had one.
    ASSERT_EQ(kid->Clone(&shallow, 0, 0), XML_OK);
    EXPECT_EQ(shallow->ChildCount(), 0);
    EXPECT_EQ(shallow->UserValue(), 0);
    EXPECT_EQ(shallow->ElementText(), nullptr);
    // shallow was never placed in a tree, so it is deleted here; copy went into root and is freed
    // with it.
    delete shallow;
}

TEST(XmlModel, DeepTreesAreClonedToTheLimitAndFreedWithoutRecursion) {
    XML_ELEMENT root;
    XML_ELEMENT* e = &root;
    // Each pass goes one level deeper, giving a chain of 200000 elements below root. Freeing it
    // with one call per level could exhaust the stack.
    for (int i = 0; i < 200000; ++i) e = Child(e, "a");
    XML_ELEMENT* copy = nullptr;
    // The clone stops at the depth limit and reports it as XML_NO_MEMORY, but still hands over
    // what it has copied.
    EXPECT_EQ(root.Clone(&copy, 1, 0), XML_NO_MEMORY);
    ASSERT_NE(copy, nullptr);  // the partial copy is the caller's
    int32_t depth = 0;
    for (XML_ELEMENT* c = copy; c != nullptr; c = c->FirstChild()) ++depth;
    // The count includes the copied root itself, so the partial chain holds exactly kXmlMaxDepth
    // elements.
    EXPECT_EQ(depth, kXmlMaxDepth);
    delete copy;
    root.ClearElement();
    EXPECT_EQ(root.ChildCount(), 0);
}

TEST(XmlModel, ListConversions) {
    XML_ELEMENT list;
    // Two delimiters in a row enclose an empty token, so this makes three children, the middle one
    // with an empty Name.
    ASSERT_EQ(ChildrenFromList(&list, "FILE", "Name", "a\n\nb", '\n'), XML_OK);
    ASSERT_EQ(list.ChildCount(), 3);
    XML_ELEMENT* empty = list.FirstChild()->NextSibling();
    EXPECT_STREQ(empty->FindAttribute("Name")->AttributeValue(), "");
    // Renaming the middle child puts a stranger between the two FILE elements, which the join
    // below has to pass over.
    ASSERT_EQ(empty->SetName("DIR"), XML_OK);
    ASSERT_EQ(empty->SetAttribute("Name", "x"), XML_OK);
    // The delimiter at the end of the list does not start another token, so only two ROW children
    // are added.
    ASSERT_EQ(ChildrenFromList(&list, "ROW", "", "t1\nt2\n", '\n'), XML_OK);
    ASSERT_EQ(list.ChildCount(), 5);  // FILE a, DIR x, FILE b, ROW t1, ROW t2
    EXPECT_STREQ(list.LastChild()->ElementText(), "t2");
    char out[16];
    ASSERT_EQ(ListFromChildren(&list, "FILE", "Name", out, sizeof out, '\n'), XML_OK);
    EXPECT_STREQ(out, "a\nb");
    ASSERT_EQ(ListFromChildren(&list, "ROW", nullptr, out, sizeof out, ','), XML_OK);
    EXPECT_STREQ(out, "t1,t2");
    // "t1" and the comma take three of the four bytes and the terminator the last, so nothing of
    // "t2" fits.
    ASSERT_EQ(ListFromChildren(&list, "ROW", nullptr, out, 4, ','), XML_OK);
    EXPECT_STREQ(out, "t1,");
    ASSERT_EQ(ListFromChildren(&list, "ROW", nullptr, out, 1, ','), XML_OK);
    EXPECT_STREQ(out, "");
}

TEST(XmlModel, TableConversions) {
    XML_ELEMENT table;
    // The third field has no matching name and is dropped; the second row has one field and so
    // gets only Source.
    ASSERT_EQ(ChildrenFromTable(&table, "a\tb\textra\nc", '\t', '\n', "ITEM", "Source\tDest"),
              XML_OK);
    ASSERT_EQ(table.ChildCount(), 2);
    XML_ELEMENT* first = table.FirstChild();
    EXPECT_EQ(first->AttributeCount(), 2);
    EXPECT_STREQ(first->FindAttribute("Dest")->AttributeValue(), "b");
    EXPECT_EQ(first->NextSibling()->AttributeCount(), 1);
    EXPECT_STREQ(first->NextSibling()->FindAttribute("Source")->AttributeValue(), "c");
    char out[32];
    ASSERT_EQ(TableFromChildren(&table, out, sizeof out, '\t', '\n', "ITEM", "Source\tDest"), XML_OK);
    // The second row lacks Dest, so it ends with a separator and an empty field.
    EXPECT_STREQ(out, "a\tb\nc\t");
    // "a\tb\n" is four characters and fills the five bytes with its terminator, so the second row
    // is lost entirely while the call still returns XML_OK.
    ASSERT_EQ(TableFromChildren(&table, out, 5, '\t', '\n', "ITEM", "Source\tDest"), XML_OK);
    EXPECT_STREQ(out, "a\tb\n");
}

}  // namespace
