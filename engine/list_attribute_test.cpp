/*
 * Checks the joined texts against small parsed documents and against lists too long for the work
 * buffer. The results are held in HEAP_TEXT, so they are released even when an ASSERT leaves the
 * test early.
 */
#include "engine/list_attribute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/object_test_support.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"

using objecttest::Parse;

namespace {

struct HEAP_TEXT {
    char* text = nullptr;
    ~HEAP_TEXT() { ReleaseString(text); }
};

}  // namespace

TEST(ListAttribute, RowsJoinByLineFeedAndOnlyTheNamedItemsCount) {
    XML_DOCUMENT document;
    XML_ELEMENT* list = Parse(&document,
                              "<FILES><FILE Name=\"*.txt\"/><DIR Name=\"x\"/><FILE/>"
                              "<FILE Name=\"b c\"/></FILES>");
    ASSERT_NE(list, nullptr);
    HEAP_TEXT joined;
    ASSERT_EQ(ReadListAttribute(list, "FILE", "Name", '\n', &joined.text), 0);
    // Three FILE children give two line feeds. The one without a Name contributes an empty row
    // instead of vanishing, and DIR is passed over.
    EXPECT_STREQ(joined.text, "*.txt\n\nb c");

    HEAP_TEXT none;
    ASSERT_EQ(ReadListAttribute(list, "PATH", "Name", '\n', &none.text), 0);
    // No matching child is a success with an empty text, the same answer as for a null list below.
    EXPECT_STREQ(none.text, "");
    HEAP_TEXT missing;
    ASSERT_EQ(ReadListAttribute(nullptr, "FILE", "Name", '\n', &missing.text), 0);
    EXPECT_STREQ(missing.text, "");
}

TEST(ListAttribute, TableRowsJoinColumnsByTabInTheOrderOfTheNames) {
    XML_DOCUMENT document;
    XML_ELEMENT* list = Parse(&document,
                              "<VAR-COMPARE><ITEM Op=\"EQ\" Var=\"A\" Value=\"1\" Type=\"long\"/>"
                              "<ITEM Var=\"B\" Op=\"EMPTY\"/><OTHER Var=\"C\"/></VAR-COMPARE>");
    ASSERT_NE(list, nullptr);
    HEAP_TEXT table;
    ASSERT_EQ(ReadTableAttribute(list, '\t', '\n', "ITEM", "Var\tOp\tValue\tType", &table.text), 0);
    // The columns follow the name list, not the order in the element, where Op comes before Var.
    // The second ITEM lacks Value and Type, yet its row keeps all three tabs, so the column
    // positions hold.
    EXPECT_STREQ(table.text, "A\tEQ\t1\tlong\nB\tEMPTY\t\t");
}

TEST(ListAttribute, JoinedTextKeepsAtMost49999Characters) {
    XML_DOCUMENT document;
    XML_ELEMENT* list = document.RootElement();
    std::string name(999, 'n');
    // Sixty names of 999 characters and 59 separators make 59999 characters, more than the 50000
    // byte buffer holds with its terminator.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(list->AddChild("DIR", nullptr), 0);
    for (XML_ELEMENT* child = list->FirstChild(); child != nullptr; child = child->NextSibling())
        ASSERT_EQ(child->AddAttributeWithValue("Name", name.c_str()), 0);

    HEAP_TEXT joined;
    ASSERT_EQ(ReadListAttribute(list, "DIR", "Name", '\n', &joined.text), 0);
    EXPECT_EQ(strlen(joined.text), 49999u);
    HEAP_TEXT table;
    // Two columns a row make 60 * 1999 + 59 = 119999 characters. The excess is cut and the answer
    // is still 0.
    ASSERT_EQ(ReadTableAttribute(list, '\t', '\n', "DIR", "Name\tName", &table.text), 0);
    EXPECT_EQ(strlen(table.text), 49999u);
}
