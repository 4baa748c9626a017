#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "actions/copy_files.h"
#include "actions/copy_files_name_list.h"
#include "actions/file_list.h"
#include "engine/alloc_report.h"
#include "engine/run_context.h"
#include "engine/time_units.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"
#include "foundation/text_span.h"
#include "foundation/walk_paths.h"

namespace {

constexpr int kPathCapacity = 512;
// Serves both as the buffer size of each name list and as the budget the two share, so one list
// alone may use up the budget and still fit its buffer.
constexpr int kNameListCapacity = 500000;
constexpr int kErrorTextCapacity = 1000;
// Retries after the first attempt, so a file that keeps failing is tried six times.
constexpr int kCopyRetries = 5;
constexpr uint32_t kDefaultRetryPauseMs = 1000;
constexpr int64_t kProgressIntervalSeconds = 10;

// Atomic because a test sets it from its own thread while a worker may be reading it.
std::atomic<uint32_t> g_retryPauseMs{kDefaultRetryPauseMs};

// Entries come from malloc, so no constructor runs and the members must stay plain data. The two
// paths alone take 1024 bytes, which makes ten thousand collected files cost over 10 MB.
struct COPY_ENTRY {
    char source[kPathCapacity];
    char destination[kPathCapacity];
    uint32_t sizeHigh;
    uint32_t sizeLow;
    DATE_TIME modified;
};

// The cast comes before the multiplication because day numbers above 24855 times 86400 no longer
// fit in 32 bits. At 07:08:09 the second term is 7 * 3600 + 8 * 60 + 9 = 25689.
int64_t WholeSeconds(const DATE_TIME& time) {
    return static_cast<int64_t>(DayNumber(&time)) * 86400 + SecondsOfDay(&time);
}

// A null or empty list means that no such filter is set.
bool HasRows(const char* list) { return list != nullptr && list[0] != '\0'; }

// Narrows to 32 bits. The callers pass 32-bit counters, whose longest text, eleven characters and
// the terminator, fits their 16-byte buffers.
void Decimal(int64_t value, char* out, int capacity) {
    IntToString(static_cast<int32_t>(value), out, capacity);
}

// The full form of a directory, so that "a\..\b", "b\" and "B" compare alike.
bool FullDirectory(const char* path, char* out, int capacity) {
    // The call works on the text alone, so a destination that does not exist yet is fine. It
    // answers 0 on failure and the needed size when the buffer is too small, hence both tests.
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(capacity), out, nullptr);
    if (length == 0 || length >= static_cast<DWORD>(capacity)) return false;
    StripTrailingSlashes(out);
    return true;
}

// The character after the prefix decides: with top "work", the subdirectories "work" and "work\a"
// match, but "workshop" does not. The length test comes first so that subdir[n] is within the
// string.
bool SameOrBelow(const char* subdir, const char* top) {
    size_t n = strlen(top);
    return strlen(subdir) >= n && EqualNoCaseSpan(subdir, top, static_cast<int>(n)) &&
           (subdir[n] == '\0' || subdir[n] == '\\' || subdir[n] == '/');
}

}  // namespace

void SetCopyRetryPauseForTesting(int32_t milliseconds) {
    g_retryPauseMs.store(milliseconds >= 0 ? static_cast<uint32_t>(milliseconds) : kDefaultRetryPauseMs);
}

// One run of the worker: the collection state, the copy state, and what
// both own. Whatever way the run ends, the destructor frees it all.
class COPY_FILES_RUN {
public:
    explicit COPY_FILES_RUN(ACTION_COPY_FILES* action) : action_(action) {}
    // After a complete run these calls come a second time, since Run has made them already. They
    // matter for a run that was stopped early.
    ~COPY_FILES_RUN() {
        action_->CloseProtocolFile();
        files_.Clear(true);
    }
    COPY_FILES_RUN(const COPY_FILES_RUN&) = delete;
    COPY_FILES_RUN& operator=(const COPY_FILES_RUN&) = delete;

    void Run();

private:
    static int CollectCopyCandidate(const char* root, const char* subdir, const char* name,
                                    uint32_t sizeHigh, uint32_t sizeLow, uint32_t attributes,
                                    const DATE_TIME* created, const DATE_TIME* modified,
                                    const DATE_TIME* accessed, void* user);
    bool Stopped() const { return action_->StopRequested(); }
    void Report(int level, const char* key, const char* i1 = nullptr, const char* i2 = nullptr,
                const char* i3 = nullptr, const char* i4 = nullptr) {
        action_->ReportRun(level, key, action_->CurrentRunContext(), i1, i2, i3, i4);
    }

    void CollectRows();
    bool TakeRow(const TEXT_SPAN& row, int rowNumber);
    bool TakeDirectory(const char* start, int length, char* out);
    void FindExcludedSubtree();
    void WalkRow();
    int Candidate(const char* root, const char* subdir, const char* name, uint32_t sizeHigh,
                  uint32_t sizeLow, const DATE_TIME* modified);
    void ReportProgress();
    bool PassesPatterns(const char* name) const;
    bool PassesAge(const DATE_TIME* modified) const;
    bool PassesDestinationRule(const char* destination, const DATE_TIME* modified) const;
    bool BuildPath(char* out, const char* directory, const char* subdir, const char* name);

    void CopyAll();
    void CopyOne(const COPY_ENTRY* entry);
    uint32_t CopyWithRetries(const COPY_ENTRY* entry);
    void FileFailed(const COPY_ENTRY* entry, const char* name, uint32_t code);
    void FileCopied(const COPY_ENTRY* entry, const char* name);
    void StoreOutputs();

    ACTION_COPY_FILES* action_;
    FILE_LIST files_;
    // Collection
    char source_[kPathCapacity] = "";
    char destination_[kPathCapacity] = "";
    // The destination's path relative to the source when it lies inside it.
    char excluded_[kPathCapacity] = "";
    DATE_TIME reference_ = {};
    int64_t lastProgress_ = 0;
    // Files seen outside the excluded subtree, counted before the filters.
    int32_t visited_ = 0;
    // Entries in files_. It no longer changes once copying starts, so it serves as the total in
    // the reports per file.
    int32_t collected_ = 0;
    bool walkStoppedByUs_ = false;
    // Something failed that is no single file's copy: the run gives Error.
    bool collectionFailed_ = false;
    // Copy
    int32_t index_ = 0;
    int32_t copied_ = 0;
    // Counts failed copies and also files whose paths did not fit during the collection. The
    // latter are not in collected_, so copied_ + failed_ can exceed it.
    int32_t failed_ = 0;
    uint64_t copiedBytes_ = 0;
    // Both start empty, so the first file gets a title.
    char previousSource_[kPathCapacity] = "";
    char previousDestination_[kPathCapacity] = "";
    std::unique_ptr<COPY_NAME_LIST> copiedNames_;
    std::unique_ptr<COPY_NAME_LIST> failedNames_;
    int nameBudget_ = kNameListCapacity;
};

// The answer is PollEnd however the copying went; success or failure travels through
// StoreRunResult. The run object is destroyed before the caller gets the answer.
int ACTION_COPY_FILES::RunWorker() {
    COPY_FILES_RUN run(this);
    run.Run();
    return PollEnd;
}

void COPY_FILES_RUN::Run() {
    Report(4, "ThreadBegin");
    GetUtcNow(&reference_);
    // The negative amount moves the time back: with the default of 10 days, 6 May 07:08:09 becomes
    // 26 April 07:08:09. It is fixed once, so files of a long collection are judged by the same
    // reference.
    AddTimeUnits(&reference_, action_->deltaUnit_, -action_->deltaTime_);
    DATE_TIME now;
    GetUtcNow(&now);
    // Starting from now holds back the first interim report until the interval has passed.
    lastProgress_ = WholeSeconds(now);

    action_->OpenProtocolFile();
    Report(4, "CollectFilesStart");
    action_->WriteProtocolLine("CollectFilesStart");
    CollectRows();
    // CollectRows also returns early on a stop, and its counts would then be partial.
    if (Stopped()) return;
    char visited[16], collected[16];
    Decimal(visited_, visited, sizeof visited);
    Decimal(collected_, collected, sizeof collected);
    Report(4, "CollectFilesEnd", visited, collected);
    action_->WriteProtocolLine("CollectFilesEnd", visited, collected);
    action_->WriteProtocolLine("");

    copiedNames_ = std::make_unique<COPY_NAME_LIST>(kNameListCapacity);
    failedNames_ = std::make_unique<COPY_NAME_LIST>(kNameListCapacity);
    CopyAll();
    if (Stopped()) return;
    // The protocol is closed before the outputs name it, so whoever reads the output finds the
    // file finished.
    action_->CloseProtocolFile();
    files_.Clear(true);
    StoreOutputs();
    char copied[16];
    Decimal(copied_, copied, sizeof copied);
    // The text in collected was made before the copying and is still right, as collected_ has not
    // changed since.
    Report(2, "StatsCopyFiles", copied, collected);
    Report(4, "ThreadEnd");
}

void COPY_FILES_RUN::CollectRows() {
    const char* cursor = action_->directories_;
    TEXT_SPAN row;
    // The number also advances over refused rows, so a report names the row's position in the
    // list, starting at 1.
    for (int rowNumber = 1; NextFieldSpan(&cursor, '\n', &row); ++rowNumber) {
        if (Stopped()) return;
        if (!TakeRow(row, rowNumber)) {
            // The other rows are still processed, but the run will end with ResultError.
            collectionFailed_ = true;
            continue;
        }
        WalkRow();
    }
}

// A blank directory would stand for the root of the current drive, and a
// path cut to fit would name another directory: such a row is refused.
bool COPY_FILES_RUN::TakeRow(const TEXT_SPAN& row, int rowNumber) {
    // The row is a span inside the whole list, so the search is limited to its length; strchr
    // could find the tab of a later row. In "src", tab, "dst" the length is 7 and the tab sits at
    // 3, giving two parts of 3 characters. Without a tab the destination is empty and the row is
    // refused as blank.
    const char* tab = static_cast<const char*>(memchr(row.start, '\t', static_cast<size_t>(row.length)));
    int sourceLength = tab != nullptr ? static_cast<int>(tab - row.start) : row.length;
    const char* destinationStart = tab != nullptr ? tab + 1 : row.start + row.length;
    int destinationLength = static_cast<int>(row.start + row.length - destinationStart);
    // A source that fails keeps the destination from being looked at, so such a row gives one
    // report and not two.
    if (!TakeDirectory(row.start, sourceLength, source_) ||
        !TakeDirectory(destinationStart, destinationLength, destination_)) {
        return false;
    }
    // Tested after the expansion, because a variable may expand to nothing.
    if (IsBlank(source_) || IsBlank(destination_)) {
        char number[16];
        Decimal(rowNumber, number, sizeof number);
        Report(3, "DirectoryNameEmpty", number);
        return false;
    }
    FindExcludedSubtree();
    return true;
}

bool COPY_FILES_RUN::TakeDirectory(const char* start, int length, char* out) {
    CopySpanBounded(out, start, length, kPathCapacity);
    int result = 0;
    if (length > kPathCapacity - 1) {
        result = -3;
    } else if (action_->CurrentRunContext() != nullptr) {
        result = ExpandPath(action_, action_->CurrentRunContext(), out, out, kPathCapacity);
    }
    // Other failures of the expansion have been reported where they arose.
    if (result == -3) Report(3, "PathTooLong", out);
    return result == 0;
}

// A destination inside its source would otherwise take the copies of the
// last run as new sources, one level deeper on every run.
void COPY_FILES_RUN::FindExcludedSubtree() {
    // Cleared for each row. It also stays empty when a full path cannot be formed, and nothing is
    // left out of the walk then.
    excluded_[0] = '\0';
    char source[kPathCapacity];
    char destination[kPathCapacity];
    if (!FullDirectory(source_, source, sizeof source) ||
        !FullDirectory(destination_, destination, sizeof destination)) {
        return;
    }
    size_t n = strlen(source);
    // A destination equal to the source is not inside it, so it excludes nothing.
    if (strlen(destination) <= n || !EqualNoCaseSpan(destination, source, static_cast<int>(n))) return;
    // A drive root keeps its separator after the strip.
    const char* rest = destination + n;
    // For "C:\src" and "C:\src\work" the rest is "\work" and becomes "work"; for "C:\srcwork" it
    // is "work" with no separator in front, so that is a sibling. For the root "C:\" the separator
    // is already part of the prefix.
    if (n > 0 && source[n - 1] != '\\') {
        if (*rest != '\\') return;
        ++rest;
    }
    CopyBounded(excluded_, rest, sizeof excluded_);
}

void COPY_FILES_RUN::WalkRow() {
    // The flag speaks of one walk, so an earlier row must not leave it set.
    walkStoppedByUs_ = false;
    int result = WalkDirectory(source_, nullptr, action_->subDirs_ != 0 ? 1 : 0, 0,
                               &COPY_FILES_RUN::CollectCopyCandidate, this);
    // A root that cannot be listed gives no files; a walk that ends early
    // without our asking has left files out, and the run must not say Ok.
    if (result == 1 && !walkStoppedByUs_) {
        Report(3, "DirectoryWalkFailed", source_);
        collectionFailed_ = true;
    }
}

// WalkDirectory takes a plain function, so the run comes back through user. A non-zero answer ends
// the walk, and the flag tells WalkRow that the early end was asked for here.
int COPY_FILES_RUN::CollectCopyCandidate(const char* root, const char* subdir, const char* name,
                                         uint32_t sizeHigh, uint32_t sizeLow, uint32_t,
                                         const DATE_TIME*, const DATE_TIME* modified,
                                         const DATE_TIME*, void* user) {
    COPY_FILES_RUN* run = static_cast<COPY_FILES_RUN*>(user);
    int answer = run->Candidate(root, subdir, name, sizeHigh, sizeLow, modified);
    if (answer != 0) run->walkStoppedByUs_ = true;
    return answer;
}

// Answers 0 to go on and 1 to end the walk. The checks run from cheap to costly: name and age need
// no file access, while the destination rule queries the file system and comes last.
int COPY_FILES_RUN::Candidate(const char* root, const char* subdir, const char* name,
                              uint32_t sizeHigh, uint32_t sizeLow, const DATE_TIME* modified) {
    if (Stopped()) return 1;
    // subdir is null for files directly in the root, which cannot lie in the excluded subtree.
    if (excluded_[0] != '\0' && subdir != nullptr && SameOrBelow(subdir, excluded_)) return 0;
    ReportProgress();
    ++visited_;
    if (!PassesPatterns(name) || !PassesAge(modified)) return 0;

    char source[kPathCapacity];
    char destination[kPathCapacity];
    if (!BuildPath(source, root, subdir, name) || !BuildPath(destination, destination_, subdir, name)) {
        // One file's path is too long, so the file counts as not copied and the walk goes on.
        // BuildPath has reported it.
        ++failed_;
        return 0;
    }
    if (!PassesDestinationRule(destination, modified)) return 0;

    COPY_ENTRY* entry = static_cast<COPY_ENTRY*>(malloc(sizeof(COPY_ENTRY)));
    if (entry == nullptr) {
        ReportAllocFailure();
        collectionFailed_ = true;
        return 1;
    }
    CopyBounded(entry->source, source, sizeof entry->source);
    CopyBounded(entry->destination, destination, sizeof entry->destination);
    entry->sizeHigh = sizeHigh;
    entry->sizeLow = sizeLow;
    entry->modified = *modified;
    // The list owns the entry only after an answer of 0; until then it has to be freed here.
    if (files_.Append(entry) != 0) {
        free(entry);
        ReportAllocFailure();
        collectionFailed_ = true;
        return 1;
    }
    ++collected_;
    return 0;
}

void COPY_FILES_RUN::ReportProgress() {
    DATE_TIME now;
    GetUtcNow(&now);
    int64_t seconds = WholeSeconds(now);
    // Whole seconds are compared with "more than", so reports lie at least 11 seconds apart.
    // Without this limit there would be one per file.
    if (seconds - lastProgress_ <= kProgressIntervalSeconds) return;
    char visited[16], collected[16];
    Decimal(visited_, visited, sizeof visited);
    Decimal(collected_, collected, sizeof collected);
    Report(4, "CollectFilesInter", visited, collected);
    lastProgress_ = seconds;
}

// Patterns see the bare file name, not its directory. An exclude beats an include: "old1.txt" is
// refused under the include "*.txt" and the exclude "old*".
bool COPY_FILES_RUN::PassesPatterns(const char* name) const {
    if (HasRows(action_->includes_) && !MatchWildcardList(name, action_->includes_, 0, '\n')) return false;
    if (HasRows(action_->excludes_) && MatchWildcardList(name, action_->excludes_, 0, '\n')) return false;
    return true;
}

// A file modified exactly at the reference time passes both tests, so with both settings on only
// such files remain.
bool COPY_FILES_RUN::PassesAge(const DATE_TIME* modified) const {
    int order = CompareDateTimes(modified, &reference_);
    if (action_->youngerThanDelta_ != 0 && order < 0) return false;
    if (action_->olderThanDelta_ != 0 && order > 0) return false;
    return true;
}

// With neither setting on, everything passes. destExistsNot_ alone lets through files without a
// destination, newerThanDest_ alone files whose existing destination is older, and both together
// either kind. newerThanDest_ alone therefore refuses a file that has no destination yet.
bool COPY_FILES_RUN::PassesDestinationRule(const char* destination, const DATE_TIME* modified) const {
    const bool newerThanDest = action_->newerThanDest_ != 0;
    const bool destExistsNot = action_->destExistsNot_ != 0;
    if (!newerThanDest && !destExistsNot) return true;
    // One query tells whether the destination exists and how old it is.
    // Only when it is there but unreadable is existence asked on its own;
    // such a destination is never older.
    DATE_TIME destinationModified;
    const int state = ReadFileModified(destination, &destinationModified);
    const bool exists = state == 0 || (state < 0 && PathExists(destination) != 0);
    if (!exists) return destExistsNot;
    // Equal times do not count as older, so a destination with the source's own time is left
    // alone.
    return newerThanDest && state == 0 && CompareDateTimes(&destinationModified, modified) < 0;
}

// A path that does not fit is refused with a report: cut, it would name
// another file.
bool COPY_FILES_RUN::BuildPath(char* out, const char* directory, const char* subdir, const char* name) {
    const char* parts[5] = {directory, "\\", subdir, "\\", name};
    const int count = 5;
    // A file in the root has no subdirectory; emptying two parts gives "dir\name" instead of a
    // doubled separator.
    if (subdir == nullptr) parts[2] = parts[3] = "";
    if (JoinAllOrNothing(out, kPathCapacity, parts, count)) return true;
    char shown[kPathCapacity];
    FormatBounded(shown, sizeof shown, "%s\\%s%s%s", directory, subdir != nullptr ? subdir : "",
                  subdir != nullptr ? "\\" : "", name);
    Report(3, "PathTooLong", shown);
    return false;
}

void COPY_FILES_RUN::CopyAll() {
    files_.Rewind();
    for (const void* next = files_.Next(); next != nullptr; next = files_.Next()) {
        if (Stopped()) return;
        CopyOne(static_cast<const COPY_ENTRY*>(next));
    }
}

void COPY_FILES_RUN::CopyOne(const COPY_ENTRY* entry) {
    // Counts failed files too, so the index in the reports is the position among the collected
    // files.
    ++index_;
    char name[kPathCapacity];
    char sourceDirectory[kPathCapacity];
    char destinationDirectory[kPathCapacity];
    CopyBounded(name, entry->source, sizeof name);
    KeepFileName(name);
    CopyBounded(sourceDirectory, entry->source, sizeof sourceDirectory);
    CutLastComponent(sourceDirectory);
    CopyBounded(destinationDirectory, entry->destination, sizeof destinationDirectory);
    CutLastComponent(destinationDirectory);
    if (CompareExact(sourceDirectory, previousSource_) != 0 ||
        CompareExact(destinationDirectory, previousDestination_) != 0) {
        action_->WriteProtocolLine("");
        action_->WriteProtocolLine("CopyFileTitle", sourceDirectory, destinationDirectory);
        Report(4, "CopyFileTitle", sourceDirectory, destinationDirectory);
        CopyBounded(previousSource_, sourceDirectory, sizeof previousSource_);
        CopyBounded(previousDestination_, destinationDirectory, sizeof previousDestination_);
    }
    uint32_t code = CopyWithRetries(entry);
    // A stop during the attempts leaves this file uncounted and unreported, whatever code came
    // back.
    if (Stopped()) return;
    if (code != 0)
        FileFailed(entry, name, code);
    else
        FileCopied(entry, name);
}

// The attempts are made here rather than inside one copy call, so that each
// pause between them ends at once when the worker is asked to stop.
uint32_t COPY_FILES_RUN::CopyWithRetries(const COPY_ENTRY* entry) {
    uint32_t code = 0;
    for (int attempt = 0;; ++attempt) {
        // The zeros ask for no retries or pauses inside the call; both are handled by this loop.
        code = CopyFileWithRetry(entry->source, entry->destination, 0, 0);
        // The attempts run from 0 to 5, with five pauses between them, so at 1000 ms a locked file
        // holds up the run for about five seconds.
        if (code == 0 || attempt == kCopyRetries) return code;
        // True means that a stop was requested. CopyOne then drops the code.
        if (action_->PauseUnlessStopped(g_retryPauseMs.load())) return code;
    }
}

void COPY_FILES_RUN::FileFailed(const COPY_ENTRY* entry, const char* name, uint32_t code) {
    ++failed_;
    char text[kErrorTextCapacity];
    GetSystemErrorText(code, text, sizeof text);
    // Control characters at the end, such as a line break, would split the line in the protocol
    // and the name list.
    TrimRightControls(text);
    // A code for which there is no text is shown as its number.
    if (IsBlank(text)) IntToString(static_cast<int32_t>(code), text, sizeof text);
    char index[16], collected[16];
    Decimal(index_, index, sizeof index);
    Decimal(collected_, collected, sizeof collected);
    Report(3, "CopyFileError", name, index, collected, text);
    // The 8 spare bytes cover the two spaces, the parentheses and the terminator.
    char item[kPathCapacity + kErrorTextCapacity + 8];
    FormatBounded(item, sizeof item, "%s  (%s)", entry->source, text);
    // The answer is ignored on purpose of the counts: once the budget is spent a name is left out
    // of the list, but failed_ still includes the file.
    failedNames_->Append(&nameBudget_, "\r\n", item);
    action_->WriteProtocolLine("CopyFileError", name, index, collected, text);
}

void COPY_FILES_RUN::FileCopied(const COPY_ENTRY* entry, const char* name) {
    ++copied_;
    // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    copiedBytes_ += (static_cast<uint64_t>(entry->sizeHigh) << 32) | entry->sizeLow;
    char index[16], collected[16];
    Decimal(index_, index, sizeof index);
    Decimal(collected_, collected, sizeof collected);
    Report(4, "CopyFileOk", name, index, collected);
    copiedNames_->Append(&nameBudget_, "\r\n", entry->source);
    action_->WriteProtocolLine("CopyFileOk", name, index, collected);
}

void COPY_FILES_RUN::StoreOutputs() {
    RUN_CONTEXT* context = action_->CurrentRunContext();
    bool failed = failed_ != 0 || collectionFailed_;
    if (!action_->StoreRunResult(context, failed ? ResultError : ResultOk)) return;
    const char* q = action_->Qualifier();
    context->SetOutputText(q, "ProtocolFile", action_->ProtocolFile() != nullptr ? action_->ProtocolFile() : "");
    context->SetOutputLong(q, "TotalFilesCopied", copied_);
    context->SetOutputLong(q, "FilesNotCopied", failed_);
    context->SetOutputLong(q, "TotalKbCopied", static_cast<int32_t>(copiedBytes_ / 1024));
    context->SetOutputLong(q, "TotalMbCopied", static_cast<int32_t>(copiedBytes_ / 1024 / 1024));
    // Names found on disk are outside text: a file may be named after a line
    // that a pool read, or dropped in by anyone.
    context->SetOutputText(q, "FileNamesNotCopied", failedNames_ != nullptr ? failedNames_->Text() : "",
                           OriginOutside);
    context->SetOutputText(q, "FileNamesCopied", copiedNames_ != nullptr ? copiedNames_->Text() : "",
                           OriginOutside);
}
