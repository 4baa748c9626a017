/*
 * Runs ACTION_XML through its two steps and checks what each leaves behind: Execute takes the
 * content and writes DataTag, then each Poll delivers one record as variables in the RUN_CONTEXT,
 * or answers how the delivery ended. The poll answer, the result code and the variables are
 * checked together, because the end of the data is told by the first two while the last record's
 * variables stay. Most tests use XML_FIXTURE, with no task pool; the last one links the action
 * into a TASK_POOL to see runs queue. Variables that the content or the tag refers to must be set
 * before Execute.
 */
#include "actions/xml_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/keywords.h"
#include "engine/link.h"
#include "engine/plug.h"
#include "engine/pool_test_support.h"
#include "engine/process_wide_lists.h"
#include "engine/run_context.h"
#include "engine/task_pool.h"
#include "engine/variable_fixture.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

using variablefixture::ReportRecorder;

// The dates sit on both sides of the accepted range: day 30 passes even in February, day 31 fails
// even in May. The empty note shows what becomes of an attribute without text.
const char kRows[] =
    "<?xml version=\"1.0\"?><DATA>"
    "<ROW id=\"7\" when=\"2023-02-30 00:00:00\">first</ROW>"
    "<ROW id=\"-12\" when=\"2024-05-31 10:00:00\" note=\"\">second</ROW>"
    "</DATA>";

// A negative length becomes "(missing)", so a test can tell a variable that does not exist from
// one that holds empty text.
std::string TextOf(RUN_CONTEXT& context, const char* name) {
    char buffer[200];
    if (context.GetVariableText(name, buffer, sizeof buffer) < 0) return "(missing)";
    return buffer;
}

// Takes over the text: it is copied first, because it may not be read after ReleaseString.
std::string Take(char* text) {
    std::string s = text != nullptr ? text : "(null)";
    ReleaseString(text);
    return s;
}

struct XML_FIXTURE {
    // Declared before the action, which is built with its address, so the log is also destroyed
    // after the action.
    actiontest::REPORT_LOG log;
    ACTION_XML action{&log};
    RUN_CONTEXT context;

    // Attributes set after construction, such as Qualifier or CreateVars, still count for the next
    // Execute without another Reset.
    XML_FIXTURE(const char* content, const char* tag, const char* multi, const char* stop = "1") {
        action.SetAttributeByName("Content", content);
        action.SetAttributeByName("DataTag", tag);
        action.SetAttributeByName("MultiExecute", multi);
        action.SetAttributeByName("StopOnEOF", stop);
        action.Reset();
    }
};

}  // namespace

TEST(XmlAction, DeliversEachRecordWithItsTextAttributesNumbersAndDates) {
    XML_FIXTURE f(kRows, "ROW", "1");
    f.action.Execute(&f.context);
    // The tag is already visible here, before the first Poll has delivered a record.
    EXPECT_EQ(TextOf(f.context, "DataTag"), "ROW");

    EXPECT_EQ(f.action.Poll(), PollMulti);
    EXPECT_EQ(f.context.ResultCode(), ResultOk);
    EXPECT_EQ(TextOf(f.context, "ROW"), "first");
    EXPECT_EQ(TextOf(f.context, "id"), "7");
    EXPECT_EQ(f.context.VariableType("id.int"), VarLong);
    EXPECT_EQ(TextOf(f.context, "id.int"), "7");
    EXPECT_EQ(TextOf(f.context, "when"), "2023-02-30 00:00:00");
    // Every month may have 30 days; the parts are two-digit texts.
    EXPECT_EQ(TextOf(f.context, "when.year"), "2023");
    EXPECT_EQ(TextOf(f.context, "when.month"), "02");
    EXPECT_EQ(TextOf(f.context, "when.day"), "30");
    EXPECT_EQ(TextOf(f.context, "when.second"), "00");
    EXPECT_EQ(TextOf(f.context, "RecordNr"), "1");

    EXPECT_EQ(f.action.Poll(), PollMulti);
    EXPECT_EQ(TextOf(f.context, "ROW"), "second");
    EXPECT_EQ(TextOf(f.context, "id.int"), "-12");
    EXPECT_EQ(TextOf(f.context, "when"), "2024-05-31 10:00:00");
    // The 31st is no date here: the parts of the first row stay.
    EXPECT_EQ(TextOf(f.context, "when.day"), "30");
    EXPECT_EQ(TextOf(f.context, "note"), "");
    // Empty text still gets a number, 0, rather than no .int variable at all.
    EXPECT_EQ(TextOf(f.context, "note.int"), "0");
    EXPECT_EQ(TextOf(f.context, "RecordNr"), "2");

    // The end takes a poll of its own: two records need three polls. Only the result changes,
    // while RecordNr keeps the count of delivered records.
    EXPECT_EQ(f.action.Poll(), PollStop);
    EXPECT_EQ(f.context.ResultCode(), ResultOutOfData);
    EXPECT_EQ(TextOf(f.context, "RecordNr"), "2");
    // A finished delivery answers its end again without reading on.
    EXPECT_EQ(f.action.Poll(), PollStop);
    // Reset forgets how the delivery ended, so the next answer is the plain PollEnd and no longer
    // PollStop.
    f.action.Reset();
    EXPECT_EQ(f.action.Poll(), PollEnd);
}

TEST(XmlAction, MultiExecuteAndStopOnEOFDecideHowTheDeliveryEnds) {
    // The length of answers sets how often the case polls. Each list runs one poll past the end,
    // so it also shows that the last answer repeats. With MultiExecute 0 the first record arrives
    // together with PollEnd, so the result stays ResultOk, and the extra poll must not move on to
    // "second".
    struct CASE {
        const char* multi;
        const char* stop;
        std::vector<int> answers;
        int32_t result;
        const char* lastRow;
    } cases[] = {
        {"1", "0", {PollMulti, PollMulti, PollEnd, PollEnd}, ResultOutOfData, "second"},
        {"0", "1", {PollEnd, PollEnd}, ResultOk, "first"},
        {"0", "0", {PollEnd, PollEnd}, ResultOk, "first"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.multi) + c.stop);
        XML_FIXTURE f(kRows, "ROW", c.multi, c.stop);
        f.action.Execute(&f.context);
        std::vector<int> answers;
        for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(f.action.Poll());
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(f.context.ResultCode(), c.result);
        EXPECT_EQ(TextOf(f.context, "ROW"), c.lastRow);
    }
}

TEST(XmlAction, WhichElementsAreRecords) {
    struct CASE {
        const char* content;
        const char* tag;
        std::vector<std::string> texts;
    } cases[] = {
        // The root itself is never a record.
        {kRows, "DATA", {}},
        // Element names hold no braces: a reference finds nothing.
        {kRows, "{Tag}", {}},
        // Nested records come in document order.
        {"<?xml version=\"1.0\"?><R><A>1<A>2</A></A><B><A>3</A></B></R>", "A", {"1", "2", "3"}},
        {"<?xml version=\"1.0\"?><R><A/></R>", "A", {""}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.tag);
        XML_FIXTURE f(c.content, c.tag, "1");
        // Set so that "{Tag}" would find both rows if the search expanded it; the empty list
        // expected for that case proves that it does not.
        f.context.SetTextVariable("Tag", "ROW");
        f.action.Execute(&f.context);
        // Reads the variable named after the tag, so a record's text is its own only: the outer A
        // gives "1", not "12", although it contains the A with "2".
        std::vector<std::string> texts;
        while (f.action.Poll() == PollMulti) texts.push_back(TextOf(f.context, c.tag));
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(f.context.ResultCode(), ResultOutOfData);
        // With no record at all RecordNr still exists and reads 0.
        EXPECT_EQ(TextOf(f.context, "RecordNr"), std::to_string(c.texts.size()));
    }
    // The DataTag variable shows the expanded tag, although the search above takes the tag as it
    // is written.
    XML_FIXTURE f(kRows, "{Tag}", "1");
    f.context.SetTextVariable("Tag", "ROW");
    f.action.Execute(&f.context);
    EXPECT_EQ(TextOf(f.context, "DataTag"), "ROW");
}

TEST(XmlAction, RecordValuesAreNeverExpandedAgain) {
    // The content came from outside, as an HTTP body would.
    XML_FIXTURE f("{Body}", "M", "1");
    // A second expansion would put s3cret into the results below, so the value must differ from
    // its own reference.
    f.context.SetTextVariable("Secret", "s3cret");
    f.context.SetTextVariable("Body", "<?xml version=\"1.0\"?><R><M to=\"{Secret}\">{Secret}</M></R>",
                              OriginOutside);
    f.action.Execute(&f.context);
    ASSERT_EQ(f.action.Poll(), PollMulti);
    // Expanding replaces {M} and {to} once; the braces that come in with their values stay plain
    // text.
    EXPECT_EQ(Take(f.context.ExpandVariables("[{M}|{to}]")), "[{Secret}|{Secret}]");
}

TEST(XmlAction, ARecordNeverWritesTheServicesOwnVariables) {
    // Attribute names hold no dot, but the derived names add one.
    ParVariableList().AppendVariable(VARIABLE::Create("Par.int", "5"));
    ParVariableList().AppendVariable(VARIABLE::Create("Par.year", "1999"));
    // Each record aims at one entry: par="7" would derive par.int, and the date would derive
    // par.year. The id beside it shows that other derived names are still written.
    XML_FIXTURE f("<?xml version=\"1.0\"?><R><M par=\"7\" id=\"1\"/><M par=\"2024-05-31 10:00:00\"/></R>",
                  "M", "1");
    f.action.Execute(&f.context);
    ASSERT_EQ(f.action.Poll(), PollMulti);
    EXPECT_EQ(TextOf(f.context, "par"), "7");
    EXPECT_EQ(TextOf(f.context, "id.int"), "1");
    ASSERT_EQ(f.action.Poll(), PollMulti);
    EXPECT_EQ(TextOf(f.context, "par"), "2024-05-31 10:00:00");
    // The context finds these in the shared list, so the old values show that they were neither
    // overwritten nor hidden by a variable of the run.
    EXPECT_EQ(TextOf(f.context, "Par.int"), "5");
    EXPECT_EQ(TextOf(f.context, "Par.year"), "1999");
    // The list is process-wide, so entries left in it would be seen by later tests.
    ParVariableList().ClearVariables();
}

TEST(XmlAction, QualifierClearVarsAndCreateVars) {
    XML_FIXTURE f(kRows, "ROW", "0");
    f.action.SetAttributeByName("Qualifier", "X");
    // The clearing has to come before the action writes its own variables: Old is gone below, but
    // X.DataTag, written by Execute, is still there.
    f.action.SetAttributeByName("ClearVars", "1");
    f.context.SetTextVariable("Old", "o");
    f.action.Execute(&f.context);
    EXPECT_EQ(f.action.Poll(), PollEnd);
    EXPECT_EQ(TextOf(f.context, "Old"), "(missing)");
    EXPECT_EQ(TextOf(f.context, "X.DataTag"), "ROW");
    EXPECT_EQ(TextOf(f.context, "X.ROW"), "first");
    // The qualifier goes in front of the whole derived name, giving X.id.int.
    EXPECT_EQ(TextOf(f.context, "X.id.int"), "7");
    EXPECT_EQ(TextOf(f.context, "X.RecordNr"), "1");
    EXPECT_EQ(f.context.FindVariable("X.DataTag")->Origin(), OriginTaskPool);

    // A tag built from outside text is shown with the outside mark.
    XML_FIXTURE o(kRows, "{Tag}", "0");
    o.action.SetAttributeByName("Qualifier", "X");
    o.context.SetTextVariable("Tag", "ROW", OriginOutside);
    o.action.Execute(&o.context);
    EXPECT_EQ(TextOf(o.context, "X.DataTag"), "ROW");
    EXPECT_EQ(o.context.FindVariable("X.DataTag")->Origin(), OriginOutside);

    // Without CreateVars records are counted and results set, nothing written.
    XML_FIXTURE g(kRows, "ROW", "1");
    g.action.SetAttributeByName("CreateVars", "0");
    g.action.Execute(&g.context);
    EXPECT_EQ(g.action.Poll(), PollMulti);
    EXPECT_EQ(g.context.ResultCode(), ResultOk);
    EXPECT_EQ(g.action.Poll(), PollMulti);
    EXPECT_EQ(g.action.Poll(), PollStop);
    EXPECT_EQ(g.context.ResultCode(), ResultOutOfData);
    // An empty context means that DataTag and RecordNr were left out too, not only the record's
    // own values.
    EXPECT_EQ(g.context.First(), nullptr);
}

TEST(XmlAction, ContentThatCannotBeParsedFailsTheRun) {
    struct CASE {
        const char* content;
        const char* key;
        const char* line;
        const char* column;
    } cases[] = {
        {"<DATA/>", "XmlCtlBadHeader", "1", "1"},
        {"<?xml version=\"1.0\"?>\n<DATA><ROW></DATA>", nullptr, nullptr, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.content);
        // Must exist before Execute to catch the report, and is new for each case so that the
        // count of one belongs to this run alone.
        ReportRecorder recorder;
        XML_FIXTURE f(c.content, "ROW", "1");
        f.action.Execute(&f.context);
        EXPECT_EQ(f.context.ResultCode(), ResultError);
        ASSERT_EQ(recorder.reports().size(), 1u);
        const auto& report = recorder.reports()[0];
        EXPECT_EQ(report.type, MessageError);
        EXPECT_EQ(report.section, "MESSAGES");
        if (c.key != nullptr) {
            EXPECT_EQ(report.key, c.key);
            EXPECT_EQ(report.insert1 + "|" + c.line + "|" + c.column, std::string("|1|1"));
        }
        EXPECT_EQ(report.insert1, "");
        // StopOnEOF is 1 here, yet a failed run answers PollEnd: the stop belongs to running out
        // of records, not to an error.
        EXPECT_EQ(f.action.Poll(), PollEnd);
    }
    EXPECT_STREQ(ErrorCodeKey(-20), "XmlCtlBadHeader");
}

// A failed run ends with its own error and follows the links, also after
// a delivery that ended the chain at its last record.
TEST(XmlAction, AFailedRunEndsAsItselfWhateverTheRunBeforeEndedWith) {
    for (const char* content : {"  {Nothing} ", "<no header/>"}) {
        SCOPED_TRACE(content);
        ReportRecorder recorder;
        XML_FIXTURE f(kRows, "ROW", "1");
        f.action.Execute(&f.context);
        // The loop uses up the first PollStop; the check after it sees the repeated one, so the
        // action surely holds a stop when the next run starts.
        while (f.action.Poll() == PollMulti) {
        }
        ASSERT_EQ(f.action.Poll(), PollStop);

        f.action.SetAttributeByName("Content", content);
        // A fresh context, so the error can only come from the second run. There is no Reset in
        // between, which leaves it to Execute to drop the old ending.
        RUN_CONTEXT next;
        f.action.Execute(&next);
        EXPECT_EQ(next.ResultCode(), ResultError);
        EXPECT_EQ(f.action.Poll(), PollEnd);
    }
    XML_FIXTURE f("", "ROW", "1");
    f.action.Execute(&f.context);
    // This failure is reported through the action's owner, so it is looked up in the fixture's log
    // and not in a recorder.
    ASSERT_EQ(f.log.WithKey("XmlContentEmpty").size(), 1u);
    EXPECT_EQ(f.log.WithKey("XmlContentEmpty")[0].level, 3);
}

TEST(XmlAction, AttributesLoadAndSave) {
    actiontest::REPORT_LOG log;
    ACTION_XML action(&log);
    ASSERT_TRUE(actiontest::LoadObject(
        &action, "<XML><Content>&#x3C;a/&#x3E;</Content><DataTag>ROW</DataTag>"
                 "<MultiExecute>1</MultiExecute><StopOnEOF>0</StopOnEOF></XML>"));
    char text[200];
    action.GetAttributeText(XmlAttrContent, text, sizeof text);
    EXPECT_STREQ(text, "<a/>");
    action.GetAttributeText(XmlAttrStopOnEOF, text, sizeof text);
    EXPECT_STREQ(text, "0");
    EXPECT_EQ(action.GetAttributeText(1, text, sizeof text), -1);

    // The action cuts the tag to 99 characters without failing; text has room for 200, so the cut
    // does not come from reading it back.
    action.SetAttributeByName("DataTag", std::string(150, 'T').c_str());
    action.GetAttributeText(XmlAttrDataTag, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(99, 'T'));

    XML_DOCUMENT document;
    ASSERT_EQ(action.SaveToElement(document.RootElement()), 0);
    XML_ELEMENT* root = document.RootElement();
    EXPECT_STREQ(root->ElementName(), "XML");
    EXPECT_EQ(root->ChildInt("MultiExecute", -1), 1);
    root->ChildText("Content", text, sizeof text);
    EXPECT_STREQ(text, "<a/>");

    // Names and types are joined by a comma and the pairs by a tab. Names that depend on the data,
    // such as ROW or id, are not listed.
    action.ListOutputVariables(text, sizeof text);
    EXPECT_STREQ(text, "DataTag,string\tRecordNr,long");
}

// Two runs started at once: the second waits until the first has delivered
// all its records and its end, then parses anew.
TEST(XmlAction, ASecondRunWaitsForTheRecordsOfTheFirst) {
    pooltest::ReportLog log(1);
    TASK_POOL pool;
    auto* event = new pooltest::SCRIPTED_EVENT(&pool, "E", std::vector<int>{1});
    pool.AddObject(event);
    auto* xml = new ACTION_XML(&pool);
    xml->SetObjectName("X");
    xml->AddPlug(new OBJECT_PLUG(PlugIn, 0, 0, 1, -1));
    xml->AddPlug(new OBJECT_PLUG(PlugOut, 0, 0, 2, -1));
    xml->SetAttributeByName("Content", kRows);
    xml->SetAttributeByName("DataTag", "ROW");
    xml->SetAttributeByName("MultiExecute", "1");
    // With 0 the end of the data also follows the link to the sink, which makes each run's end
    // visible there.
    xml->SetAttributeByName("StopOnEOF", "0");
    pool.AddObject(xml);
    auto* sink = new pooltest::SCRIPTED_ACTION(&pool, "S", std::vector<int>{});
    pool.AddObject(sink);
    pool.AddLink(new OBJECT_LINK(event->FirstPlug(), xml->FindPlugById(1)));
    // The same link a second time, so that one firing of the event starts X twice.
    pool.AddLink(new OBJECT_LINK(event->FirstPlug(), xml->FindPlugById(1)));
    pool.AddLink(new OBJECT_LINK(xml->FindPlugById(2), sink->In()));
    ASSERT_EQ(pool.StartTaskPool(), 0);
    for (int tick = 0; tick < 12; ++tick) pool.TickTaskPool();

    std::vector<std::string> records;
    for (const std::string& seen : sink->seen) {
        size_t at = seen.find("RecordNr=");
        // Ten characters are "RecordNr=" and one digit. The letter tells which row's text came
        // with that number, so a mix of the two runs would show.
        records.push_back(seen.substr(at, 10) + (seen.find("ROW=\"second\"") != std::string::npos ? "b" : "a"));
    }
    // Each run triggers the sink three times: record 1, record 2, and the end, which still carries
    // the values of record 2. Interleaved runs would break this order.
    EXPECT_EQ(records, (std::vector<std::string>{"RecordNr=1a", "RecordNr=2b", "RecordNr=2b",
                                                 "RecordNr=1a", "RecordNr=2b", "RecordNr=2b"}));
    // ExecEnd is reported once for a run and not for each delivery: two reports against six
    // triggers of the sink.
    int ends = 0;
    for (const auto& report : log.All()) ends += report.key == "ExecEnd" && report.object == "X";
    EXPECT_EQ(ends, 2);
}
