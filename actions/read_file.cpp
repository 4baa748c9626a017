#include "actions/read_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "actions/read_file_lines.h"
#include "engine/alloc_report.h"
#include "engine/keywords.h"
#include "engine/run_context.h"
#include "foundation/errno_key.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// The same rows serve setting by name and saving. An attribute without a row could still be
// reached by its id, but would be neither found by name nor saved.
const ATTRIBUTE_ENTRY kReadFileTable[] = {
    {"File", ReadFileAttrFile, AttributeAsChild},
    {"LineFrom", ReadFileAttrLineFrom, AttributeAsChild},
    {"LineTo", ReadFileAttrLineTo, AttributeAsChild},
    {"Mode", ReadFileAttrMode, AttributeAsXmlAttribute},
    {"Options", ReadFileAttrOptions, AttributeAsChild},
};
constexpr int kReadFileTableCount = sizeof kReadFileTable / sizeof kReadFileTable[0];

const NAME_VALUE kModeNames[] = {
    {"entire", ReadEntire},
    {"firstline", ReadFirstLine},
    {"lastline", ReadLastLine},
    {"linerange", ReadLineRange},
};
constexpr int kModeNameCount = sizeof kModeNames / sizeof kModeNames[0];

constexpr int kLevelLogicalError = 3;

// The line buffer lives on the heap: the engine's thread has better uses
// for 10 KB of its stack.
struct LINE_BUFFER {
    // The allocation can fail, so users test text before they read into it. The struct must not be
    // copied, or two destructors would free one block.
    char* text = static_cast<char*>(malloc(kLineCapacity));
    ~LINE_BUFFER() { free(text); }
};

}  // namespace

ACTION_READ_FILE::ACTION_READ_FILE(OBJECT_OWNER* owner) : ACTION(owner) {
    SetRunsOneAtATime();
    SetDeliversRecords();
}

ACTION_READ_FILE::~ACTION_READ_FILE() {
    // An action destroyed in the middle of a line range still has its file open.
    CloseFile();
    ReleaseString(file_);
}

int ACTION_READ_FILE::GetAttributeText(int32_t id, char* buffer, int capacity) {
    // The base class is asked first; the ids below are tried only when it does not know the id.
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case ReadFileAttrFile: CopyBounded(buffer, file_, capacity); return 0;
    case ReadFileAttrLineFrom: IntToString(lineFrom_, buffer, capacity); return 0;
    case ReadFileAttrLineTo: IntToString(lineTo_, buffer, capacity); return 0;
    case ReadFileAttrMode: EnumNameByValue(mode_, kModeNames, kModeNameCount, buffer, capacity); return 0;
    case ReadFileAttrOptions: FormatHex(static_cast<uint32_t>(options_), buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_READ_FILE::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kReadFileTable, kReadFileTableCount, name, text);
}

int ACTION_READ_FILE::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case ReadFileAttrFile: return StoreText(&file_, text);
    // Any number is taken, even one below 1: nothing is skipped then, and numbering starts at that
    // number.
    case ReadFileAttrLineFrom: lineFrom_ = ToLong(text); return 0;
    case ReadFileAttrLineTo: lineTo_ = ToLong(text); return 0;
    // An unknown name is not refused here. It leaves a mode outside the four known ones, which
    // Execute reports when the action runs.
    case ReadFileAttrMode: mode_ = EnumValueByName(kModeNames, kModeNameCount, text); return 0;
    case ReadFileAttrOptions: options_ = ParseHex(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_READ_FILE::SaveToElement(XML_ELEMENT* element) {
    element->SetName("READ-FILE");
    int result = ACTION::SaveToElement(element);
    if (result < 0) return result;
    return SaveAttributeTable(element, kReadFileTable, kReadFileTableCount);
}

void ACTION_READ_FILE::ListOutputVariables(char* buffer, int capacity) {
    // The calls below append, so the buffer has to start as an empty string.
    CopyBounded(buffer, "", capacity);
    switch (mode_) {
    case ReadEntire:
        AppendOutputVariable(buffer, capacity, "FileContent", VarBlob);
        AppendOutputVariable(buffer, capacity, "FileSize", VarLong);
        break;
    case ReadFirstLine:
    case ReadLastLine:
    case ReadLineRange:
        AppendOutputVariable(buffer, capacity, "LineContent", VarString);
        AppendOutputVariable(buffer, capacity, "LineSize", VarLong);
        if (mode_ == ReadLineRange) AppendOutputVariable(buffer, capacity, "LineNr", VarLong);
        break;
    default: break;
    }
    // Execute sets the file name before it checks the path or the mode, so this variable is listed
    // even for an unknown mode.
    AppendOutputVariable(buffer, capacity, "FileName", VarString);
}

// A file left open by the last run of an earlier start is closed rather
// than forgotten, so that it stays neither locked nor leaked.
int ACTION_READ_FILE::Reset() {
    OBJECT::Reset();
    CloseFile();
    // Poll reads from open_ without testing it, so the state must leave Delivering whenever the
    // file is closed.
    state_ = Finished;
    return 0;
}

void ACTION_READ_FILE::Kill() {
    CloseFile();
    state_ = Finished;
}

void ACTION_READ_FILE::CloseFile() {
    if (open_ != nullptr) fclose(open_);
    // Clearing the pointer lets Kill, Reset and the destructor follow one another without closing
    // the file twice.
    open_ = nullptr;
}

// A null key means that the cause has already been reported, as after a failed allocation; then
// only the result code is set.
void ACTION_READ_FILE::Fail(RUN_CONTEXT* context, const char* key, const char* path) {
    if (key != nullptr) ReportRun(kLevelLogicalError, key, context, path);
    if (context != nullptr) context->SetResultCode(ResultError);
}

// Lines and contents come from outside: no later expansion may look for
// references in them.
void ACTION_READ_FILE::WriteLine(RUN_CONTEXT* context, char* line, bool numbered) {
    TrimLine(line, options_);
    if (context == nullptr || CreateVarsFlag() == 0) return;
    // The size is taken after trimming: "a\r\n" under the default options gives "a" and 1.
    context->SetOutputLong(Qualifier(), "LineSize", static_cast<int32_t>(strlen(line)));
    context->SetOutputText(Qualifier(), "LineContent", line, OriginOutside);
    if (numbered) context->SetOutputLong(Qualifier(), "LineNr", lineNumber_);
}

void ACTION_READ_FILE::ReadEntireFile(RUN_CONTEXT* context, FILE* file, const char* path) {
    // The size stays -1 when the seek fails, so the one test below covers a failed seek as well as
    // a failed ftell.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || size > INT32_MAX - 1 || fseek(file, 0, SEEK_SET) != 0) {
        // The key is fetched before fclose, which could change errno.
        Fail(context, ErrnoKeyName(), path);
        fclose(file);
        return;
    }
    // The extra byte holds the terminating zero, and it keeps the request above zero for an empty
    // file.
    char* bytes = static_cast<char*>(malloc(static_cast<size_t>(size) + 1));
    if (bytes == nullptr) {
        ReportAllocFailure();
        Fail(context, nullptr, path);
        fclose(file);
        return;
    }
    // A file that shrank since its size was taken gives what it still holds.
    size_t count = fread(bytes, 1, static_cast<size_t>(size), file);
    fclose(file);
    bytes[count] = '\0';
    if (context != nullptr) {
        if (CreateVarsFlag() != 0) {
            context->SetOutputLong(Qualifier(), "FileSize", static_cast<int32_t>(size));
            context->SetOutputBlob(Qualifier(), "FileContent", bytes, static_cast<int32_t>(count),
                                   OriginOutside);
        }
        context->SetResultCode(ResultOk);
    }
    free(bytes);
}

void ACTION_READ_FILE::ReadFirstLineOf(RUN_CONTEXT* context, FILE* file) {
    LINE_BUFFER line;
    if (line.text == nullptr) {
        fclose(file);
        ReportAllocFailure();
        Fail(context, nullptr, nullptr);
        return;
    }
    // The count is not needed: an empty file leaves an empty line, which is delivered with size 0
    // and ResultOk.
    ReadNextLine(file, line.text);
    fclose(file);
    WriteLine(context, line.text, false);
    if (context != nullptr) context->SetResultCode(ResultOk);
}

void ACTION_READ_FILE::ReadLastLineOf(RUN_CONTEXT* context, FILE* file, const char* path) {
    LINE_BUFFER tail;
    LINE_BUFFER line;
    if (tail.text == nullptr || line.text == nullptr) {
        fclose(file);
        ReportAllocFailure();
        Fail(context, nullptr, path);
        return;
    }
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    // Only the tail is read, however large the file: for 12000 bytes n is 9999 and reading starts
    // at offset 2001.
    long n = size < kMaxLineBytes ? size : kMaxLineBytes;
    // A size of -1 makes n negative too, so it has to be tested before the seek.
    if (size < 0 || fseek(file, size - n, SEEK_SET) != 0) {
        Fail(context, ErrnoKeyName(), path);
        fclose(file);
        return;
    }
    size_t count = fread(tail.text, 1, static_cast<size_t>(n), file);
    fclose(file);
    LastLineOf(tail.text, static_cast<int32_t>(count), line.text);
    WriteLine(context, line.text, false);
    if (context != nullptr) context->SetResultCode(ResultOk);
}

void ACTION_READ_FILE::OpenLineRange(RUN_CONTEXT* context, FILE* file) {
    LINE_BUFFER skipped;
    if (skipped.text == nullptr) {
        fclose(file);
        ReportAllocFailure();
        Fail(context, nullptr, nullptr);
        return;
    }
    for (lineNumber_ = 1; lineNumber_ < lineFrom_; ++lineNumber_) {
        if (ReadNextLine(file, skipped.text) == 0) {
            fclose(file);
            // state_ is still Finished from Execute, so the next Poll ends at once and leaves this
            // ResultOk standing.
            if (context != nullptr) context->SetResultCode(ResultOk);
            return;
        }
    }
    // The loop leaves 1 here when LineFrom is below 1. A range from -1 to 0 thus delivers the
    // file's first two lines as -1 and 0.
    lineNumber_ = lineFrom_;
    open_ = file;
    state_ = Delivering;
}

int ACTION_READ_FILE::Poll() {
    if (state_ != Delivering) return PollEnd;
    RUN_CONTEXT* context = CurrentRunContext();
    LINE_BUFFER line;
    if (line.text == nullptr) ReportAllocFailure();
    // The range is tested before reading, so nothing past LineTo is read. A range with LineTo
    // below LineFrom ends on the first Poll.
    if (line.text == nullptr || lineNumber_ > lineTo_ || ReadNextLine(open_, line.text) == 0) {
        CloseFile();
        // A range ends with ResultOutOfData even after it has delivered lines; that is its normal
        // end.
        if (context != nullptr) context->SetResultCode(line.text != nullptr ? ResultOutOfData : ResultError);
        state_ = Finished;
        return PollEnd;
    }
    WriteLine(context, line.text, true);
    if (context != nullptr) context->SetResultCode(ResultOk);
    // Counted up only after WriteLine, which stores the current number as LineNr.
    ++lineNumber_;
    return PollMulti;
}
