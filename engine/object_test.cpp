/*
 * Exercises an object through its calls: attribute text in and out, XML loading and saving, the
 * plug list, run support, list links and editing. SAMPLE_OBJECT stands for a concrete class, and
 * RECORDING_POOL for the owner, so that tests can count and read what the object passes on. Many
 * tests give a null owner instead, which the calls they make must bear. Where XML is the input,
 * Parse yields the root or null, so the root is asserted before anything loads from it.
 */
#include "engine/object.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object_test_support.h"
#include "engine/plug.h"
#include "engine/run_context.h"
#include "foundation/xml/xml_document.h"

using objecttest::Attribute;
using objecttest::Parse;
using objecttest::RECORDING_POOL;

namespace {

// A class of its own in the way every concrete class extends the base: one
// attribute written as a child element, one as an XML attribute, one that
// repeats a base name, and a hook that makes a text copy fail.
class SAMPLE_OBJECT : public OBJECT {
public:
    // These ids must be unknown to the base, because each override asks the base first and reaches
    // its own switch only on AttributeUnknown. The defaults test confirms that a plain OBJECT
    // refuses 900.
    enum { AttrStatement = 900, AttrMode = 901, AttrShadowName = 902 };
    static const ATTRIBUTE_ENTRY table[];
    static const int tableCount;
    // Repeats a base name, which no real table does, to show who wins.
    static const ATTRIBUTE_ENTRY shadowTable[];

    // The null default lets a test work on attributes alone, with no pool behind the object.
    explicit SAMPLE_OBJECT(OBJECT_OWNER* owner = nullptr) : OBJECT(owner) {}
    // The statement text belongs to this object, so it goes with it; it is still null if no
    // Statement was ever set.
    ~SAMPLE_OBJECT() override { ReleaseString(statement); }

    // Any base answer other than AttributeUnknown is final, a failure included. The default case
    // writes nothing, since the base has already emptied the buffer when it refuses an id.
    int GetAttributeText(int32_t id, char* buffer, int capacity) override {
        int answer = OBJECT::GetAttributeText(id, buffer, capacity);
        if (answer != AttributeUnknown) return answer;
        switch (id) {
        case AttrStatement: CopyBounded(buffer, statement, capacity); return 0;
        case AttrMode: IntToString(mode, buffer, capacity); return 0;
        default: return AttributeUnknown;
        }
    }
    // Name lookup runs base, own table, shadow table, and stops at the first that knows the name.
    // A row found in a table leads on to SetAttributeText with the row's id, so "Mode" ends up
    // there as 901.
    int SetAttributeByName(const char* name, const char* text) override {
        int answer = OBJECT::SetAttributeByName(name, text);
        if (answer != AttributeUnknown) return answer;
        answer = SetAttributeFromTable(table, tableCount, name, text);
        if (answer != AttributeUnknown) return answer;
        // The literal 1 is the number of rows in shadowTable and has to follow it.
        return SetAttributeFromTable(shadowTable, 1, name, text);
    }
    int SetAttributeText(int32_t id, const char* text) override {
        int answer = OBJECT::SetAttributeText(id, text);
        if (answer != AttributeUnknown) return answer;
        // Counted after the base has refused the id, so a count of 0 shows that the base handled
        // everything. Ids that the switch below then refuses are counted too.
        ++ownIdsHandled;
        switch (id) {
        case AttrStatement:
            // Answers before StoreText is reached, so the statement keeps the value it had.
            if (failTextCopies) return AttributeNoMemory;
            return StoreText(&statement, text);
        case AttrMode: mode = ToLong(text); return 0;
        case AttrShadowName: shadowNameSet = true; return 0;
        default: return AttributeUnknown;
        }
    }
    // The element is named first, then the base writes its part, then the own table is written. A
    // negative base answer ends the save before any attribute of this class is added.
    int SaveToElement(XML_ELEMENT* element) override {
        element->SetName("SAMPLE");
        int answer = OBJECT::SaveToElement(element);
        if (answer < 0) return answer;
        return SaveAttributeTable(element, table, tableCount);
    }

    char* statement = nullptr;
    int32_t mode = 0;
    bool failTextCopies = false;
    bool shadowNameSet = false;
    int ownIdsHandled = 0;
};

// Rows are written in this order, and the flag of a row decides whether its value becomes an XML
// attribute or a child element.
const ATTRIBUTE_ENTRY SAMPLE_OBJECT::table[] = {
    {"Mode", AttrMode, AttributeAsXmlAttribute},
    {"Statement", AttrStatement, AttributeAsChild},
};
// Kept by hand: a row added to the table without raising this count would be neither found by name
// nor saved.
const int SAMPLE_OBJECT::tableCount = 2;
const ATTRIBUTE_ENTRY SAMPLE_OBJECT::shadowTable[] = {
    {"Name", AttrShadowName, AttributeAsXmlAttribute},
};

// One attribute in two spellings. The written text is XML source and may hold escapes or odd
// blanks; readBack is what the object answers after parsing and conversion, as with " 0", which
// comes back as "0".
struct ATTRIBUTE_CASE {
    const char* name;
    int32_t id;
    const char* written;
    const char* readBack;
};

// Every common attribute, with a text that shows its conversion.
const ATTRIBUTE_CASE kCommonAttributes[] = {
    {"Active", ObjAttrActive, "0", "0"},
    {"BreakPoint", ObjAttrBreakPoint, "1", "1"},
    {"ClearVars", ObjAttrClearVars, "1", "1"},
    {"CreateVars", ObjAttrCreateVars, " 0", "0"},
    {"Name", ObjAttrName, "Copy &#x26; move", "Copy & move"},
    {"Outline", ObjAttrOutline, "10,-20,300,400", "10,-20,300,400"},
    {"ProtocolFile", ObjAttrProtocolFile, "C:\\log\\{Sys.Date}.txt", "C:\\log\\{Sys.Date}.txt"},
    {"Qualifier", ObjAttrQualifier, "Q", "Q"},
    {"Select", ObjAttrSelect, "2", "2"},
};

}  // namespace

// Compares defaults as text, the same form in which they would be saved, and then checks that
// unknown ids and names are refused without changing anything.
TEST(Object, NewObjectReadsBackTheDefaults) {
    OBJECT object(nullptr);
    const struct {
        int32_t id;
        const char* text;
    } defaults[] = {
        {ObjAttrActive, "1"},    {ObjAttrCreateVars, "1"}, {ObjAttrClearVars, "0"},
        {ObjAttrSelect, "0"},    {ObjAttrBreakPoint, "0"}, {ObjAttrOutline, "0,0,150,150"},
        {ObjAttrName, ""},       {ObjAttrQualifier, ""},   {ObjAttrProtocolFile, ""},
    };
    for (const auto& d : defaults) EXPECT_EQ(Attribute(&object, d.id), d.text) << d.id;
    EXPECT_EQ(object.FirstPlug(), nullptr);

    // Starts as "x" so that the empty string afterwards proves that a refused id clears the
    // buffer.
    char text[10] = "x";
    EXPECT_EQ(object.GetAttributeText(900, text, sizeof text), AttributeUnknown);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(object.SetAttributeText(900, "1"), AttributeUnknown);
    // Names are matched by exact case: "name" is refused and the real Name stays empty.
    EXPECT_EQ(object.SetAttributeByName("name", "lower"), AttributeUnknown);
    EXPECT_EQ(Attribute(&object, ObjAttrName), "");
}

// Nine attributes in two forms make 18 loads, each into a new object, so that no value left by an
// earlier load can make a later one pass.
TEST(Object, ReadsEveryCommonNameFromAttributeAndChildAlike) {
    for (const ATTRIBUTE_CASE& c : kCommonAttributes) {
        for (bool asChild : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (asChild ? " as child" : " as attribute"));
            // For Active the two texts are <SAMPLE Active="0"/> and
            // <SAMPLE><Active>0</Active></SAMPLE>; both must read back as "0".
            std::string text = asChild ? "<SAMPLE><" + std::string(c.name) + ">" + c.written +
                                             "</" + c.name + "></SAMPLE>"
                                       : "<SAMPLE " + std::string(c.name) + "=\"" + c.written +
                                             "\"/>";
            XML_DOCUMENT document;
            XML_ELEMENT* root = Parse(&document, text);
            ASSERT_NE(root, nullptr);
            OBJECT object(nullptr);
            ASSERT_EQ(object.LoadFromElement(root), 0);
            EXPECT_EQ(Attribute(&object, c.id), c.readBack);
        }
    }
}

// Each row loads with answer 0, since neither an odd number nor a foreign name is an error.
// Numbers skip leading blanks and stop at the first character that does not fit: "-3x" gives -3
// and "yes" gives 0.
TEST(Object, LoadOrderAndNumberReading) {
    // In the outline row the comma and the blank each end a number, so "1, 2, 3, 4" splits into 1,
    // nothing, 2, nothing, and the first four parts read as 1,0,2,0. In the last row the attribute
    // sets "A" first and the empty child then replaces it with no text.
    const struct {
        const char* element;
        int32_t id;
        const char* expected;
    } cases[] = {
        // Attributes first, then children; a later value replaces an earlier one.
        {"<X Name=\"A\"><Name>B</Name></X>", ObjAttrName, "B"},
        {"<X><Name>B</Name><Name>C</Name></X>", ObjAttrName, "C"},
        {"<X Active=\"yes\"/>", ObjAttrActive, "0"},
        {"<X Active=\" 1\"/>", ObjAttrActive, "1"},
        {"<X Active=\"-3x\"/>", ObjAttrActive, "-3"},
        {"<X Outline=\"1, 2, 3, 4\"/>", ObjAttrOutline, "1,0,2,0"},
        // Foreign names and wrong case are passed over.
        {"<X name=\"lower\" Colour=\"red\"><Foo/></X>", ObjAttrName, ""},
        // An empty child element stores no text at all.
        {"<X Name=\"A\"><Name/></X>", ObjAttrName, ""},
    };
    for (const auto& c : cases) {
        XML_DOCUMENT document;
        XML_ELEMENT* root = Parse(&document, c.element);
        ASSERT_NE(root, nullptr) << c.element;
        OBJECT object(nullptr);
        EXPECT_EQ(object.LoadFromElement(root), 0) << c.element;
        EXPECT_EQ(Attribute(&object, c.id), c.expected) << c.element;
    }
}

// The WIRE child becomes a plug like the others, so only the place under PLUGS matters. The bare
// elements show the defaults: type in, Id 0 and Val -1.
TEST(Object, PlugsComeFromEveryChildOfPlugsWhateverItsName) {
    XML_DOCUMENT document;
    XML_ELEMENT* root = Parse(&document,
                              "<X><PLUGS><PLUG Type=\"out\" Id=\"1\" Val=\"1\"/><WIRE Id=\"2\"/>"
                              "<PLUG/></PLUGS><PLUGS><PLUG Id=\"9\"/></PLUGS></X>");
    ASSERT_NE(root, nullptr);
    RECORDING_POOL pool;
    OBJECT object(&pool);
    ASSERT_EQ(object.LoadFromElement(root), 0);
    const struct {
        int32_t type, id, val;
    } expected[] = {{PlugOut, 1, 1}, {PlugIn, 2, -1}, {PlugIn, 0, -1}};
    // The list must follow file order, since the expected rows are compared one by one along
    // NextPlug.
    OBJECT_PLUG* plug = object.FirstPlug();
    for (const auto& e : expected) {
        ASSERT_NE(plug, nullptr);
        EXPECT_EQ(plug->PlugType(), e.type);
        EXPECT_EQ(plug->PlugId(), e.id);
        EXPECT_EQ(plug->PlugVal(), e.val);
        EXPECT_EQ(plug->PlugOwner(), &object);
        plug = plug->NextPlug();
    }
    EXPECT_EQ(plug, nullptr);  // only the first PLUGS counts
    // One mark for each plug added: loading marks the pool just as editing does.
    EXPECT_EQ(pool.modified, 3);
}

// Checks the element tree first and then a trip through text, so that a fault in the structure
// shows apart from one in escaping or parsing.
TEST(Object, SavesCommonAttributesThenPlugsAndReadsThemBack) {
    RECORDING_POOL pool;
    SAMPLE_OBJECT original(&pool);
    // Sets readBack and not the written form, because no parser stands in between to undo an
    // escape such as the one in Name.
    for (const ATTRIBUTE_CASE& c : kCommonAttributes)
        ASSERT_EQ(original.SetAttributeByName(c.name, c.readBack), 0) << c.name;
    original.SetAttributeByName("Statement", "SELECT 1");
    original.SetAttributeByName("Mode", "7");
    // The arguments are type, direction, position, Id and Val: this plug is an input facing 180 at
    // position 3 with Id 1 and Val -1.
    original.AddPlug(new OBJECT_PLUG(PlugIn, 180, 3, 1, -1));
    original.AddPlug(new OBJECT_PLUG(PlugOut, 0, 4, 2, 1));

    XML_DOCUMENT document;
    // The save fills the document's own root, which SaveToElement renames to SAMPLE, so no element
    // has to be added first.
    XML_ELEMENT* element = document.RootElement();
    ASSERT_EQ(original.SaveToElement(element), 0);

    // Kind 2 rows become XML attributes in table order, kind 1 rows children.
    std::string names;
    for (XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute())
        names += std::string(a->AttributeName()) + " ";
    EXPECT_EQ(names, "Active BreakPoint ClearVars CreateVars Name Outline ProtocolFile Qualifier "
                     "Select Mode ");
    EXPECT_STREQ(element->ElementName(), "SAMPLE");
    // PLUGS comes before Statement because the base saves its plugs before the class writes its
    // own table.
    XML_ELEMENT* plugs = element->FirstChild();
    ASSERT_NE(plugs, nullptr);
    EXPECT_STREQ(plugs->ElementName(), "PLUGS");
    EXPECT_EQ(plugs->ChildCount(), 2);
    XML_ELEMENT* statement = plugs->NextSibling();
    ASSERT_NE(statement, nullptr);
    EXPECT_STREQ(statement->ElementName(), "Statement");
    EXPECT_STREQ(statement->ElementText(), "SELECT 1");

    // Through text and back, so that escaping takes part as in a file.
    char text[4000];
    // The buffer must hold the whole document; the assertion ends the test here if the save fails,
    // before the text is parsed.
    ASSERT_EQ(document.SaveToBuffer(text, sizeof text), 0);
    XML_DOCUMENT reread;
    int32_t line = 0;
    int32_t column = 0;
    ASSERT_EQ(reread.ParseText(text, &line, &column), 0) << text;
    // The copy has no owner, so loading attributes and plugs must work without a pool to mark.
    SAMPLE_OBJECT copy(nullptr);
    ASSERT_EQ(copy.LoadFromElement(reread.RootElement()), 0);
    for (const ATTRIBUTE_CASE& c : kCommonAttributes)
        EXPECT_EQ(Attribute(&copy, c.id), Attribute(&original, c.id)) << c.name;
    EXPECT_STREQ(copy.statement, "SELECT 1");
    EXPECT_EQ(copy.mode, 7);
    // The plugs must return in the order they were added: first the input with direction 180, then
    // the output with Id 2.
    OBJECT_PLUG* first = copy.FirstPlug();
    ASSERT_NE(first, nullptr);
    OBJECT_PLUG* second = first->NextPlug();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->NextPlug(), nullptr);
    EXPECT_EQ(first->PlugDir(), 180);
    EXPECT_EQ(first->PlugPos(), 3);
    EXPECT_EQ(second->PlugType(), PlugOut);
    EXPECT_EQ(second->PlugId(), 2);
    EXPECT_EQ(second->PlugVal(), 1);
}

// Shows the order of lookup between base and derived class, and what becomes of ids that neither
// of them knows.
TEST(Object, DerivedIdsAreReachedOnlyAfterTheBaseRefuses) {
    SAMPLE_OBJECT object;
    // The shadow table also holds "Name", but the base answers 0 first, so neither the table nor
    // the own switch is reached.
    EXPECT_EQ(object.SetAttributeByName("Name", "base"), 0);
    EXPECT_EQ(object.ownIdsHandled, 0);
    EXPECT_FALSE(object.shadowNameSet);  // a base name always wins
    EXPECT_EQ(Attribute(&object, ObjAttrName), "base");

    // Here the base refuses the name, the own table supplies id 901, and the own switch handles it
    // once.
    EXPECT_EQ(object.SetAttributeByName("Mode", "3"), 0);
    EXPECT_EQ(object.ownIdsHandled, 1);
    EXPECT_EQ(object.mode, 3);
    EXPECT_EQ(Attribute(&object, SAMPLE_OBJECT::AttrMode), "3");
    EXPECT_EQ(object.SetAttributeByName("mode", "4"), AttributeUnknown);
    EXPECT_EQ(object.SetAttributeText(5000, "1"), AttributeUnknown);
    // A foreign id writes an empty value instead of stopping the save.
    const ATTRIBUTE_ENTRY foreign[] = {{"Other", 5000, AttributeAsChild | AttributeAsXmlAttribute}};
    XML_DOCUMENT document;
    XML_ELEMENT* element = document.RootElement();
    // Reading id 5000 is refused and leaves an empty text, which is written all the same. The row
    // carries both flags, so the empty value appears as a child and as an XML attribute.
    ASSERT_EQ(object.SaveAttributeTable(element, foreign, 1), 0);
    ASSERT_NE(element->FindChild("Other"), nullptr);
    EXPECT_STREQ(element->FindChild("Other")->ElementText(), "");
    ASSERT_NE(element->FindAttribute("Other"), nullptr);
}

// A text that cannot be copied used to leave the attribute empty while the
// load went on; the object would then run without it.
TEST(Object, TextThatCannotBeCopiedFailsTheLoad) {
    // Statement comes before Mode in both forms, so a mode still at 0 proves that the load ended
    // at the failed copy. Setting Mode first would leave nothing to observe.
    for (const char* text : {"<X Statement=\"SELECT 1\" Mode=\"5\"/>",
                             "<X><Statement>SELECT 1</Statement><Mode>5</Mode></X>"}) {
        XML_DOCUMENT document;
        XML_ELEMENT* root = Parse(&document, text);
        ASSERT_NE(root, nullptr);
        SAMPLE_OBJECT object;
        object.failTextCopies = true;
        // The object's AttributeNoMemory has to reach the caller of the load as XML_NO_MEMORY.
        EXPECT_EQ(object.LoadFromElement(root), XML_NO_MEMORY) << text;
        EXPECT_EQ(object.mode, 0) << text;  // the load stopped there
    }
}

// Covers the separator, an unknown type, the qualifier and short or absent buffers.
TEST(Object, OutputVariableListsJoinEntriesByTab) {
    OBJECT plain(nullptr);
    char list[100] = "";
    plain.AppendOutputVariable(list, sizeof list, "DataSource", VarString);
    plain.AppendOutputVariable(list, sizeof list, "RecordNr", VarLong);
    // Type 9 has no name, so the entry is still added and ends after its comma.
    plain.AppendOutputVariable(list, sizeof list, "Odd", 9);
    EXPECT_STREQ(list, "DataSource,string\tRecordNr,long\tOdd,");

    OBJECT qualified(nullptr);
    qualified.SetAttributeByName("Qualifier", "Q");
    // "Q.DataSource,string" needs 19 characters. Sixteen bytes hold 15 and the terminator, so the
    // entry is cut after "st".
    char small[16] = "";
    qualified.AppendOutputVariable(small, sizeof small, "DataSource", VarString);
    EXPECT_STREQ(small, "Q.DataSource,st");
    // A null list or a capacity of 0 must write nothing; the list is compared again to show it.
    qualified.AppendOutputVariable(nullptr, 10, "X", VarLong);
    qualified.AppendOutputVariable(small, 0, "X", VarLong);
    EXPECT_STREQ(small, "Q.DataSource,st");

    // The base has no output variables, yet it must still replace the old content with an empty
    // list.
    char listed[10] = "x";
    qualified.ListOutputVariables(listed, sizeof listed);
    EXPECT_STREQ(listed, "");
}

// Follows reports and the question before Execute to the pool, then reads the answers the base
// gives to the run queue.
TEST(Object, RunSupportGoesThroughTheOwner) {
    RECORDING_POOL pool;
    OBJECT object(&pool);
    object.SetObjectName("Copier");
    EXPECT_EQ(object.ReportRun(3, "ExecBegin", nullptr, "one"), 0);
    ASSERT_EQ(pool.reports.size(), 1u);
    EXPECT_EQ(pool.reports[0].level, 3);
    EXPECT_EQ(pool.reports[0].key, "ExecBegin");
    EXPECT_EQ(pool.reports[0].objectName, "Copier");
    EXPECT_EQ(pool.reports[0].insert1, "one");
    // The pool's answer comes back unchanged, so a negative one can fail the tick.
    pool.preExecuteAnswer = -1;
    EXPECT_EQ(object.BeforeExecute(nullptr), -1);

    // Without an owner both calls answer 0: the report goes nowhere and nothing holds back the
    // run.
    OBJECT orphan(nullptr);
    EXPECT_EQ(orphan.ReportRun(1, "ExecBegin", nullptr), 0);
    EXPECT_EQ(orphan.BeforeExecute(nullptr), 0);

    // What the run queue reads of an object without a class of its own.
    // The base keeps the context and gives it its name for the reports.
    RUN_CONTEXT run;
    RUN_CONTEXT* context = &run;
    object.Execute(context);
    EXPECT_EQ(object.CurrentRunContext(), context);
    EXPECT_STREQ(run.RunObjectName(), "Copier");
    // Reset makes the object forget the context. The context itself lives in this test, not in the
    // object.
    EXPECT_EQ(object.Reset(), 0);
    EXPECT_EQ(object.CurrentRunContext(), nullptr);
    EXPECT_EQ(object.Poll(), PollEnd);
    EXPECT_EQ(object.CheckEvent(nullptr), EventNotFired);
    EXPECT_EQ(object.LinkPlugFilter(nullptr), 0);
    EXPECT_EQ(object.ReportFlags(), ReportBeginAtLevel1 | ReportEndAtLevel1);
    EXPECT_EQ(object.AcceptsLinks(), 1);
}

TEST(Object, PlugLookups) {
    // Starts with no plugs: the next Id is then 1, and a lookup by Val answers 0 for "none".
    OBJECT object(nullptr);
    EXPECT_EQ(object.NextPlugId(), 1);
    EXPECT_EQ(object.FindPlugIdByVal(1), 0);
    object.AddPlug(new OBJECT_PLUG(PlugIn, 90, 0, 0, 1));  // matching Val but Id 0
    object.AddPlug(new OBJECT_PLUG(PlugOut, 0, 0, 7, 0));
    object.AddPlug(new OBJECT_PLUG(PlugOut, 180, 0, 3, 0));
    // A plug with Id 0 gives the same answer as no plug at all, so real Ids start at 1.
    EXPECT_EQ(object.FindPlugIdByVal(1), 0);
    // Two plugs have Val 0; the first in list order wins, so the answer is 7 and not 3.
    EXPECT_EQ(object.FindPlugIdByVal(0), 7);
    EXPECT_EQ(object.FindPlugIdByVal(5), 0);
    ASSERT_NE(object.FindPlugById(3), nullptr);
    EXPECT_EQ(object.FindPlugById(3)->PlugDir(), 180);
    EXPECT_EQ(object.FindPlugById(4), nullptr);
    EXPECT_EQ(object.FindPlugByType(PlugOut)->PlugId(), 7);
    EXPECT_EQ(object.FindPlugByVal(0)->PlugId(), 7);
    // The next Id is one above the highest, 7 + 1, although the plug added last has Id 3.
    EXPECT_EQ(object.NextPlugId(), 8);
    // A direction counts as taken as soon as one plug faces it, here the input at 90.
    EXPECT_EQ(object.IsDirectionFree(90), 0);
    EXPECT_EQ(object.IsDirectionFree(270), 1);
}

TEST(Object, ListAndNameOperations) {
    OBJECT a(nullptr), b(nullptr), c(nullptr);
    // Both directions of the chain are set by hand, one call for each side of a neighbouring pair.
    a.SetNext(&b);
    b.SetPrev(&a);
    b.SetNext(&c);
    c.SetPrev(&b);
    EXPECT_EQ(c.FirstInList(), &a);
    // Unlink joins the two neighbours and clears both pointers of the removed object.
    b.Unlink();
    EXPECT_EQ(a.Next(), &c);
    EXPECT_EQ(c.Prev(), &a);
    EXPECT_EQ(b.Next(), nullptr);
    EXPECT_EQ(b.Prev(), nullptr);

    // Comparison ignores outer blanks and case, so an object without a name equals " ".
    EXPECT_EQ(a.CompareObjectName(" "), 0);
    a.SetObjectName("  Timer 1 ");
    EXPECT_EQ(a.CompareObjectName("timer 1"), 0);
    EXPECT_GT(a.CompareObjectName("Timer 0"), 0);
    char name[6];
    // Copying, unlike comparing, keeps the leading blanks: six bytes hold two blanks, "Tim" and
    // the terminator.
    a.CopyObjectName(name, sizeof name);
    EXPECT_STREQ(name, "  Tim");
}

TEST(Object, EditingOperationsSnapSelectAndMarkThePool) {
    RECORDING_POOL pool;
    OBJECT a(&pool), b(&pool), c(&pool);
    a.SetNext(&b);
    b.SetPrev(&a);
    b.SetNext(&c);
    c.SetPrev(&b);

    // A move by nothing must not mark the pool as modified.
    a.MoveBy(0, 0);
    EXPECT_EQ(pool.modified, 0);
    // From the default outline 0,0,150,150 the corner moves to 140,30. The raster of 100 gives
    // left (140 + 50) / 100 * 100 = 100 and top 0; the width of 150 is kept, so right is 250.
    a.MoveBy(140, 30);
    RECT32 outline;
    a.GetOutline(&outline);
    EXPECT_EQ(outline.left, 100);
    EXPECT_EQ(outline.top, 0);
    EXPECT_EQ(outline.right, 250);
    // 260 rounds to 300 and 310 to 300; the height of 150 puts the bottom at 450.
    a.MoveTo(260, 310);
    a.GetOutline(&outline);
    EXPECT_EQ(outline.left, 300);
    EXPECT_EQ(outline.top, 300);
    EXPECT_EQ(outline.bottom, 450);
    EXPECT_EQ(pool.modified, 2);

    // Focusing b turns the focused a into a merely selected object, which b can reach only through
    // the list links set above. The selection of c stays.
    a.FocusObject();
    c.MarkSelected();
    b.FocusObject();
    EXPECT_EQ(a.SelectState(), SelectSelected);
    EXPECT_EQ(b.SelectState(), SelectFocused);
    EXPECT_EQ(c.SelectState(), SelectSelected);
    c.Deselect();
    EXPECT_EQ(c.SelectState(), NotSelected);

    a.ToggleActive();
    a.ToggleBreakPoint();
    EXPECT_EQ(a.IsActive(), 0);
    EXPECT_EQ(a.HasBreakPoint(), 1);
    a.ToggleActive();
    EXPECT_EQ(a.IsActive(), 1);
    // Two moves and three toggles make 5; focusing, selecting and deselecting add no mark.
    EXPECT_EQ(pool.modified, 5);
}
