#include "actions/xml_action.h"

#include "engine/alloc_report.h"
#include "engine/keywords.h"
#include "engine/report.h"
#include "engine/run_context.h"
#include "foundation/datetime.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// Loading and saving share this table, and its four settings are saved as child elements.
const ATTRIBUTE_ENTRY kXmlTable[] = {
    {"Content", XmlAttrContent, AttributeAsChild},
    {"DataTag", XmlAttrDataTag, AttributeAsChild},
    {"MultiExecute", XmlAttrMultiExecute, AttributeAsChild},
    {"StopOnEOF", XmlAttrStopOnEOF, AttributeAsChild},
};
constexpr int kXmlTableCount = sizeof kXmlTable / sizeof kXmlTable[0];

constexpr int kAttributeNameCapacity = 200;
constexpr int kAttributeValueCapacity = 1000;
// An attribute name with a suffix such as ".minute".
constexpr int kDerivedNameCapacity = kAttributeNameCapacity + 8;
constexpr int kNumberCapacity = 16;

}  // namespace

ACTION_XML::ACTION_XML(OBJECT_OWNER* owner) : ACTION(owner) {
    SetRunsOneAtATime();
    SetDeliversRecords();
}

ACTION_XML::~ACTION_XML() { ReleaseString(content_); }

int ACTION_XML::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case XmlAttrContent: CopyBounded(buffer, content_, capacity); return 0;
    case XmlAttrDataTag: CopyBounded(buffer, dataTag_, capacity); return 0;
    case XmlAttrMultiExecute: IntToString(multiExecute_, buffer, capacity); return 0;
    case XmlAttrStopOnEOF: IntToString(stopOnEOF_, buffer, capacity); return 0;
    // Empties the buffer for an unknown id so that no old text is taken for a value.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_XML::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kXmlTable, kXmlTableCount, name, text);
}

int ACTION_XML::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case XmlAttrContent:
        // StoreText can run out of memory, which is reported here and also returned to the caller.
        // The tag below goes into a fixed array and is cut if it is too long.
        result = StoreText(&content_, text);
        if (result == AttributeNoMemory) ReportAllocFailure();
        return result;
    case XmlAttrDataTag: CopyBounded(dataTag_, text, sizeof dataTag_); return 0;
    case XmlAttrMultiExecute: multiExecute_ = ToLong(text); return 0;
    case XmlAttrStopOnEOF: stopOnEOF_ = ToLong(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_XML::SaveToElement(XML_ELEMENT* element) {
    element->SetName("XML");
    int result = ACTION::SaveToElement(element);
    // A negative result from the base class ends the save before this action's own settings are
    // added.
    if (result < 0) return result;
    return SaveAttributeTable(element, kXmlTable, kXmlTableCount);
}

void ACTION_XML::ListOutputVariables(char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "DataTag", VarString);
    AppendOutputVariable(buffer, capacity, "RecordNr", VarLong);
}

// Drops the parsed document together with the cursor into it. A poll after this returns PollEnd
// until Execute runs again.
int ACTION_XML::Reset() {
    OBJECT::Reset();
    document_.ClearDocument();
    cursor_ = nullptr;
    state_ = Finished;
    return 0;
}

// Execute and Poll do their work before they return, so there is nothing running in between to
// stop.
void ACTION_XML::Kill() {}

void ACTION_XML::Execute(RUN_CONTEXT* context) {
    ACTION::Execute(context);
    RUN_CONTEXT empty;
    RUN_CONTEXT* source = context != nullptr ? context : &empty;

    char* content = source->ExpandOnce(content_);
    if (content == nullptr) {
        ReportAllocFailure();
        Fail(context);
        return;
    }
    char tag[kDataTagCapacity];
    CopyBounded(tag, dataTag_, sizeof tag);
    // A tag that cannot be expanded stays as written.
    VALUE_ORIGIN tagOrigin = OriginTaskPool;
    source->ExpandVariablesInPlace(tag, sizeof tag, &tagOrigin);

    if (context != nullptr) {
        if (ClearVarsFlag() != 0) context->ClearVariables();
        if (CreateVarsFlag() != 0) context->SetOutputText(Qualifier(), "DataTag", tag, tagOrigin);
    }
    if (IsBlank(content)) {
        ReleaseString(content);
        ReportRun(3, "XmlContentEmpty", context);
        Fail(context);
        return;
    }
    int32_t line = 0;
    int32_t column = 0;
    XML_RESULT parsed = document_.ParseText(content, &line, &column);
    ReleaseString(content);
    if (parsed != XML_OK) {
        char lineText[kNumberCapacity];
        char columnText[kNumberCapacity];
        IntToString(line, lineText, sizeof lineText);
        IntToString(column, columnText, sizeof columnText);
        ReportMessage(MessageError, ErrorCodeKey(parsed), "", lineText, columnText);
        Fail(context);
        return;
    }
    cursor_ = document_.RootElement();
    recordCount_ = 0;
    state_ = Delivering;
}

// A failed run ends as itself: the next poll follows the links with the
// error, whatever the run before it ended with. Keeping an earlier stopped
// state would end the chain of this run without a trace of its failure,
// and an earlier delivery would go on under this run's context.
void ACTION_XML::Fail(RUN_CONTEXT* context) {
    if (context != nullptr) context->SetResultCode(ResultError);
    cursor_ = nullptr;
    state_ = Finished;
}

// With MultiExecute on and two records, two polls return PollMulti with RecordNr 1 and 2. The
// third finds no record, leaves RecordNr at 2 and sets ResultOutOfData. It returns PollStop if
// StopOnEOF is set, otherwise PollEnd.
int ACTION_XML::Poll() {
    if (state_ == Finished) return PollEnd;
    if (state_ == FinishedAndStopped) return PollStop;

    RUN_CONTEXT* context = CurrentRunContext();
    // Without a context or with CreateVars off, records are still counted and passed over, but no
    // variables are written.
    const bool outputs = context != nullptr && CreateVarsFlag() != 0;
    const XML_ELEMENT* record =
        cursor_ != nullptr ? cursor_->NextInDocumentOrderNamed(dataTag_) : nullptr;
    if (record != nullptr) {
        cursor_ = record;
        ++recordCount_;
        if (outputs) {
            WriteRecord(context, record);
            context->SetOutputLong(Qualifier(), "RecordNr", recordCount_);
        }
        if (context != nullptr) context->SetResultCode(ResultOk);
        // The state stays Delivering, so the next poll goes on from the cursor.
        if (multiExecute_ != 0) return PollMulti;
        // Without MultiExecute a run delivers one record. The next Execute parses again and starts
        // from the root.
        state_ = Finished;
        return PollEnd;
    }
    // Holds the number of records delivered, 0 if there was none.
    if (outputs) context->SetOutputLong(Qualifier(), "RecordNr", recordCount_);
    if (context != nullptr) context->SetResultCode(ResultOutOfData);
    cursor_ = nullptr;
    // The state is kept so that further polls give the same answer without searching again.
    state_ = stopOnEOF_ != 0 ? FinishedAndStopped : Finished;
    return state_ == FinishedAndStopped ? PollStop : PollEnd;
}

// Record texts and attribute values come from outside: they are stored so
// that no later expansion looks for references in them.
void ACTION_XML::WriteRecord(RUN_CONTEXT* context, const XML_ELEMENT* record) {
    const char* text = record->ElementText();
    // An element without text sets an empty value, so the text of the record before it does not
    // linger.
    context->SetOutputText(Qualifier(), dataTag_, text != nullptr ? text : "", OriginOutside);
    for (const XML_ATTRIBUTE* a = record->FirstAttribute(); a != nullptr; a = a->NextAttribute())
        WriteAttribute(context, a);
}

// Stores the attribute under its own name and adds derived variables when the value can be read as
// a number or a date. For example n="7" sets n to "7" and n.int to 7. A value cut to the buffer is
// also judged in its cut form.
void ACTION_XML::WriteAttribute(RUN_CONTEXT* context, const XML_ATTRIBUTE* attribute) {
    char name[kAttributeNameCapacity];
    char value[kAttributeValueCapacity];
    attribute->CopyAttributeName(name, sizeof name);
    attribute->CopyAttributeValue(value, sizeof value);
    context->SetOutputText(Qualifier(), name, value, OriginOutside);

    // An attribute named "Par" or "Sys" would make derived names such as
    // "Par.int": those the record must not write.
    char derived[kDerivedNameCapacity];
    FormatBounded(derived, sizeof derived, "%s.int", name);
    if (NamesProcessWideVariable(Qualifier(), derived)) return;
    if (IsInteger(value)) context->SetOutputLong(Qualifier(), derived, ToLong(value));
    // The value is tested first because the result of the parse below is not looked at.
    if (!IsValidDateTimeText(value)) return;
    DATE_TIME date;
    ParseDateTime(value, &date);
    const struct {
        const char* suffix;
        int32_t part;
    } parts[] = {
        {"year", date.year},     {"month", date.month},   {"day", date.day},
        {"hour", date.hour},     {"minute", date.minute}, {"second", date.second},
    };
    for (const auto& p : parts) {
        char number[kNumberCapacity];
        // Pads to at least two digits: month 5 becomes "05", while the year 2024 stays "2024".
        FormatBounded(number, sizeof number, "%02d", p.part);
        // The longest name is 199 characters; with ".minute" and the final NUL that makes 207,
        // which fits the 208 bytes of the buffer.
        FormatBounded(derived, sizeof derived, "%s.%s", name, p.suffix);
        // No outside origin is given here, since the text was formatted from a number and cannot
        // contain a reference.
        context->SetOutputText(Qualifier(), derived, number);
    }
}
