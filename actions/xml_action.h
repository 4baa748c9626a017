// XML: parses an XML text and delivers the elements of one name as records,
// one per poll, each record's text and attributes as variables.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "foundation/xml/xml_document.h"

enum XML_ACTION_ATTRIBUTE_ID {
    XmlAttrContent = 520,
    XmlAttrDataTag = 521,
    XmlAttrMultiExecute = 522,
    XmlAttrStopOnEOF = 523,
};

// The terminating null counts, so the longest tag kept is 99 characters.
constexpr int kDataTagCapacity = 100;

class ACTION_XML : public ACTION {
public:
    explicit ACTION_XML(OBJECT_OWNER* owner);
    ~ACTION_XML() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    int Reset() override;
    void Execute(RUN_CONTEXT* context) override;
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;
    int Poll() override;

private:
    // Both finished states deliver nothing more; they keep apart how Poll answers the end, as
    // PollEnd or as PollStop.
    enum DELIVERY_STATE { Finished = 1, FinishedAndStopped = 2, Delivering = 3 };

    void Fail(RUN_CONTEXT* context);
    void WriteRecord(RUN_CONTEXT* context, const XML_ELEMENT* record);
    void WriteAttribute(RUN_CONTEXT* context, const XML_ATTRIBUTE* attribute);

    char* content_ = nullptr;
    char dataTag_[kDataTagCapacity] = "";
    // With 0 the first record is the only one, and its own poll already answers PollEnd.
    int32_t multiExecute_ = 0;
    // Matters when the records run out: 1 answers PollStop there, 0 answers PollEnd.
    int32_t stopOnEOF_ = 1;
    // Published as RecordNr; stays 0 when no element matches.
    int32_t recordCount_ = 0;
    int32_t state_ = Finished;
    XML_DOCUMENT document_;
    const XML_ELEMENT* cursor_ = nullptr;
};
