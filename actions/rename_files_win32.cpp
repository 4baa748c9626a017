/*
 * Does the renaming in two passes: the first walks the listed directories and stores an old and a
 * new path for each file that passes the age filter and a pattern, the second moves the files. A
 * failure with one file is counted and the run goes on. A failed allocation ends the collecting,
 * but the entries stored by then are still renamed. Both passes look for a stop request at each
 * file, and a run that sees one leaves without outputs or closing reports.
 */
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "actions/file_list.h"
#include "actions/listed_walk.h"
#include "actions/rename_files.h"
#include "actions/rename_pattern.h"
#include "engine/alloc_report.h"
#include "engine/run_context.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

// Comes from malloc and is given back through the list's Clear(true), so it must stay plain data
// that needs no constructor or destructor.
struct RENAME_ENTRY {
    char source[kListedPathCapacity];
    char target[kListedPathCapacity];
};

// One pattern of a row into out; false when it does not fit, since a cut
// pattern would select or make other names.
bool TakePattern(const char* start, int length, char* out) {
    // One byte is kept for the terminating zero. The length is checked on the span as written,
    // before CutRenamePattern works on the copy.
    if (length > kListedPathCapacity - 1) return false;
    CopySpanBounded(out, start, length, kListedPathCapacity);
    CutRenamePattern(out);
    return true;
}

// NewNameTooLong is apart from NoNewName because it counts as a failed file, while NoNewName
// leaves the file out without a count.
enum NEW_NAME { NoNewName, NewNameMade, NewNameTooLong };

}  // namespace

// One run of the worker; whatever way the run ends, the destructor frees
// the list and its entries.
class RENAME_FILES_RUN {
public:
    explicit RENAME_FILES_RUN(ACTION_RENAME_FILES* action) : action_(action), age_(action->walk_) {}
    ~RENAME_FILES_RUN() { files_.Clear(true); }
    RENAME_FILES_RUN(const RENAME_FILES_RUN&) = delete;
    RENAME_FILES_RUN& operator=(const RENAME_FILES_RUN&) = delete;

    void Run();

private:
    static int CollectRenameCandidate(const char* root, const char* subdir, const char* name,
                                      uint32_t sizeHigh, uint32_t sizeLow, uint32_t attributes,
                                      const DATE_TIME* created, const DATE_TIME* modified,
                                      const DATE_TIME* accessed, void* user);
    bool Stopped() const { return action_->StopRequested(); }
    void Report(int level, const char* key, const char* i1 = nullptr, const char* i2 = nullptr) {
        action_->ReportRun(level, key, action_->CurrentRunContext(), i1, i2);
    }

    void CollectRows();
    // The walk takes a plain function pointer, so the run comes back out of the user pointer,
    // which CollectRows sets to this.
    static bool StopAsked(void* user) { return static_cast<RENAME_FILES_RUN*>(user)->Stopped(); }
    int Candidate(const char* root, const char* subdir, const char* name, const DATE_TIME* modified);
    NEW_NAME FindNewName(const char* name, char* newName) const;
    void RenameAll();
    void StoreOutputs();

    ACTION_RENAME_FILES* action_;
    FILE_LIST files_;
    AGE_FILTER age_;
    // failed_ takes files refused while collecting as well as moves that failed. With three
    // matching files, one whose new path is too long and one whose move fails, collected_ is 2,
    // renamed_ 1 and failed_ 2.
    int32_t collected_ = 0;
    int32_t renamed_ = 0;
    int32_t failed_ = 0;
    // Something failed that is no single file's rename: the run gives Error.
    bool collectionFailed_ = false;
};

// Gives PollEnd however the run went; success or failure is told by the result code that
// StoreOutputs sets.
int ACTION_RENAME_FILES::RunWorker() {
    RENAME_FILES_RUN run(this);
    run.Run();
    return PollEnd;
}

void RENAME_FILES_RUN::Run() {
    Report(4, "ThreadBegin");
    CollectRows();
    if (Stopped()) return;
    RenameAll();
    // A stop leaves the files moved so far under their new names; nothing is moved back.
    if (Stopped()) return;
    // The destructor clears the list again, so Clear must accept a list that is already empty.
    files_.Clear(true);
    StoreOutputs();
    // The longest 32-bit value, -2147483648, takes 11 characters and the zero, so 16 bytes hold
    // any count.
    char renamed[16], collected[16];
    IntToString(renamed_, renamed, sizeof renamed);
    IntToString(collected_, collected, sizeof collected);
    Report(2, "StatsRenameFiles", renamed, collected);
    Report(4, "ThreadEnd");
}

void RENAME_FILES_RUN::CollectRows() {
    const LISTED_WALK walk = {action_->walk_.subDirs != 0 ? 1 : 0, 0, &RENAME_FILES_RUN::CollectRenameCandidate,
                              &RENAME_FILES_RUN::StopAsked, this};
    // A failed row gives the run an Error result but does not hold back the files collected from
    // other rows.
    if (!WalkListedDirectories(action_, action_->directories_, walk)) collectionFailed_ = true;
}

int RENAME_FILES_RUN::CollectRenameCandidate(const char* root, const char* subdir, const char* name,
                                             uint32_t, uint32_t, uint32_t, const DATE_TIME*,
                                             const DATE_TIME* modified, const DATE_TIME*, void* user) {
    RENAME_FILES_RUN* run = static_cast<RENAME_FILES_RUN*>(user);
    return run->Candidate(root, subdir, name, modified);
}

// Returns 0 to go on with the walk and 1 to end it. A refused file gives 0, so that one path that
// does not fit does not keep the others from being renamed.
int RENAME_FILES_RUN::Candidate(const char* root, const char* subdir, const char* name,
                                const DATE_TIME* modified) {
    if (Stopped()) return 1;
    if (name == nullptr || !age_.Passes(modified)) return 0;
    char newName[kListedPathCapacity];
    const NEW_NAME found = FindNewName(name, newName);
    if (found == NoNewName) return 0;

    char source[kListedPathCapacity];
    char target[kListedPathCapacity];
    // A target that does not fit is refused, not cut: cut, it would give
    // the file another name than the pattern says.
    if (!JoinWalkPath(action_, source, sizeof source, root, subdir, name)) {
        ++failed_;
        return 0;
    }
    if (found == NewNameTooLong || !JoinWalkPath(action_, target, sizeof target, root, subdir, newName)) {
        // The source path is joined before this point because the report needs it to name the
        // file.
        if (found == NewNameTooLong) Report(3, "PathTooLong", source);
        ++failed_;
        return 0;
    }
    RENAME_ENTRY* entry = static_cast<RENAME_ENTRY*>(malloc(sizeof(RENAME_ENTRY)));
    if (entry == nullptr) {
        ReportAllocFailure();
        collectionFailed_ = true;
        return 1;
    }
    CopyBounded(entry->source, source, sizeof entry->source);
    CopyBounded(entry->target, target, sizeof entry->target);
    // The list owns the entry only once Append has returned 0; until then it must be freed here.
    if (files_.Append(entry) != 0) {
        free(entry);
        ReportAllocFailure();
        collectionFailed_ = true;
        return 1;
    }
    // The fixed words, the newline and the zero take 13 bytes, so 16 beyond two full path buffers
    // are enough.
    char trace[2 * kListedPathCapacity + 16];
    FormatBounded(trace, sizeof trace, "Rename %s to %s\n", source, target);
    OutputDebugStringA(trace);
    ++collected_;
    return 0;
}

// The first row whose old pattern matches decides.
NEW_NAME RENAME_FILES_RUN::FindNewName(const char* name, char* newName) const {
    const char* cursor = action_->patterns_;
    TEXT_SPAN row;
    while (NextFieldSpan(&cursor, '\n', &row)) {
        const char* tab = static_cast<const char*>(memchr(row.start, '\t', static_cast<size_t>(row.length)));
        // A row without a tab is all old pattern: newStart then points at the end of the row and
        // the new pattern has length 0.
        const int oldLength = tab != nullptr ? static_cast<int>(tab - row.start) : row.length;
        const char* newStart = tab != nullptr ? tab + 1 : row.start + row.length;
        char oldPattern[kListedPathCapacity];
        char newPattern[kListedPathCapacity];
        if (!TakePattern(row.start, oldLength, oldPattern) ||
            !TakePattern(newStart, static_cast<int>(row.start + row.length - newStart), newPattern)) {
            return NoNewName;
        }
        // The case of letters does not matter here: x*.* takes X2.DOC. The new name is built from
        // name itself, so it keeps its case and becomes y2.DOC for y*.*.
        if (!MatchWildcard(name, oldPattern, 1)) continue;
        return BuildRenamedName(name, oldPattern, newPattern, newName, kListedPathCapacity) ? NewNameMade
                                                                                            : NewNameTooLong;
    }
    return NoNewName;
}

void RENAME_FILES_RUN::RenameAll() {
    files_.Rewind();
    for (const void* next = files_.Next(); next != nullptr; next = files_.Next()) {
        if (Stopped()) return;
        const RENAME_ENTRY* entry = static_cast<const RENAME_ENTRY*>(next);
        // An existing file at the target makes the move fail instead of being replaced, so when
        // two entries share a target the first one moved gets it.
        if (MoveFileTo(entry->source, entry->target) != 0) {
            ++failed_;
            Report(3, "RenameFileFailed", entry->source, entry->target);
            continue;
        }
        ++renamed_;
        Report(4, "FileRenamed", entry->source, entry->target);
    }
}

void RENAME_FILES_RUN::StoreOutputs() {
    RUN_CONTEXT* context = action_->CurrentRunContext();
    // A run that found no file to rename is still Ok; only a failed file or an incomplete
    // collection gives Error.
    const bool failed = failed_ != 0 || collectionFailed_;
    // When the result is not taken, the counts are left unset too.
    if (!action_->StoreRunResult(context, failed ? ResultError : ResultOk)) return;
    // With the qualifier R the counts are found as R.FilesRenamed and R.FilesNotRenamed.
    const char* q = action_->Qualifier();
    context->SetOutputLong(q, "FilesRenamed", renamed_);
    context->SetOutputLong(q, "FilesNotRenamed", failed_);
}
