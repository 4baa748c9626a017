/*
 * Carries out one delete run in two phases joined by a list of entries. The directory walk calls
 * back into Candidate, which filters each report and appends the survivors to files_; DeleteAll
 * then works through that list in the order it was filled. Counters gathered in both phases feed
 * the result and output variables at the end. A stop request is checked in both phases, and a
 * stopped run leaves without storing a result.
 */
#include <windows.h>

#include <cstdlib>

#include "actions/delete_files.h"
#include "actions/file_list.h"
#include "actions/listed_walk.h"
#include "engine/alloc_report.h"
#include "engine/run_context.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

// The path is held inline, so a single free releases the whole entry. The directory bit in
// attributes picks the branch in DeleteOne, and listedDirectory then picks which of the two
// empty-directory options applies.
struct DELETE_ENTRY {
    char path[kListedPathCapacity];
    int32_t listedDirectory;
    uint32_t sizeHigh;
    uint32_t sizeLow;
    uint32_t attributes;
};

// A list that was never loaded and one that is empty both count as having no rows, which turns
// that filter off.
bool HasRows(const char* list) { return list != nullptr && list[0] != '\0'; }

bool IsDirectory(uint32_t attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

}  // namespace

// One run of the worker; whatever way the run ends, the destructor frees
// the list and its entries.
class DELETE_FILES_RUN {
public:
    explicit DELETE_FILES_RUN(ACTION_DELETE_FILES* action) : action_(action), age_(action->walk_) {}
    ~DELETE_FILES_RUN() { files_.Clear(true); }
    // The run owns the entries in files_, so a copy would free them a second time.
    DELETE_FILES_RUN(const DELETE_FILES_RUN&) = delete;
    DELETE_FILES_RUN& operator=(const DELETE_FILES_RUN&) = delete;

    void Run();

private:
    static int CollectDeleteCandidate(const char* root, const char* subdir, const char* name,
                                      uint32_t sizeHigh, uint32_t sizeLow, uint32_t attributes,
                                      const DATE_TIME* created, const DATE_TIME* modified,
                                      const DATE_TIME* accessed, void* user);
    bool Stopped() const { return action_->StopRequested(); }
    void Report(int level, const char* key, const char* i1 = nullptr, const char* i2 = nullptr) {
        action_->ReportRun(level, key, action_->CurrentRunContext(), i1, i2);
    }

    void CollectRows();
    static bool StopAsked(void* user) { return static_cast<DELETE_FILES_RUN*>(user)->Stopped(); }
    int Candidate(const char* root, const char* subdir, const char* name, uint32_t sizeHigh,
                  uint32_t sizeLow, uint32_t attributes, const DATE_TIME* modified);
    bool PassesPatterns(const char* name) const;
    void DeleteAll();
    void DeleteOne(const DELETE_ENTRY* entry);
    void StoreOutputs();

    ACTION_DELETE_FILES* action_;
    FILE_LIST files_;
    AGE_FILTER age_;
    // Counts files only, including those whose path could not be built.
    int32_t candidates_ = 0;
    int32_t deleted_ = 0;
    int32_t failed_ = 0;
    uint64_t deletedBytes_ = 0;
    // Something failed that is no single file's delete: the run gives Error.
    bool collectionFailed_ = false;
};

int ACTION_DELETE_FILES::RunWorker() {
    DELETE_FILES_RUN run(this);
    run.Run();
    // The worker ends the same way whether deletes failed or not; success or failure travels
    // through StoreRunResult.
    return PollEnd;
}

void DELETE_FILES_RUN::Run() {
    Report(4, "ThreadBegin");
    CollectRows();
    // Stopping here or after DeleteAll skips the outputs, the statistics and the ThreadEnd report.
    // Files already deleted by then stay deleted.
    if (Stopped()) return;
    DeleteAll();
    if (Stopped()) return;
    files_.Clear(true);
    StoreOutputs();
    // Sixteen bytes are enough for any 32-bit number: -2147483648 takes 11 characters and a
    // terminator.
    char deleted[16], candidates[16];
    IntToString(deleted_, deleted, sizeof deleted);
    IntToString(candidates_, candidates, sizeof candidates);
    Report(2, "StatsDeleteFiles", deleted, candidates);
    Report(4, "ThreadEnd");
}

void DELETE_FILES_RUN::CollectRows() {
    // The callbacks are static functions, so the run itself is passed along as the user pointer
    // and cast back there.
    const LISTED_WALK walk = {action_->walk_.subDirs != 0 ? 1 : 0, 1, &DELETE_FILES_RUN::CollectDeleteCandidate,
                              &DELETE_FILES_RUN::StopAsked, this};
    // A failed walk does not cancel the run: entries collected so far are still deleted, and the
    // flag turns the result into ResultError.
    if (!WalkListedDirectories(action_, action_->directories_, walk)) collectionFailed_ = true;
}

int DELETE_FILES_RUN::CollectDeleteCandidate(const char* root, const char* subdir, const char* name,
                                             uint32_t sizeHigh, uint32_t sizeLow, uint32_t attributes,
                                             const DATE_TIME*, const DATE_TIME* modified,
                                             const DATE_TIME*, void* user) {
    DELETE_FILES_RUN* run = static_cast<DELETE_FILES_RUN*>(user);
    return run->Candidate(root, subdir, name, sizeHigh, sizeLow, attributes, modified);
}

// Returns 0 when the report was taken or merely skipped, and 1 when collecting should end because
// of a stop request or lack of memory.
int DELETE_FILES_RUN::Candidate(const char* root, const char* subdir, const char* name,
                                uint32_t sizeHigh, uint32_t sizeLow, uint32_t attributes,
                                const DATE_TIME* modified) {
    if (Stopped()) return 1;
    // The age test covers directories too, and uses the time reported during the walk, before any
    // delete of this run can change it.
    if (!PassesPatterns(name) || !age_.Passes(modified)) return 0;
    // A file comes with a name, a subdirectory with subdir but no name, and a listed directory
    // with neither.
    const bool listed = subdir == nullptr && name == nullptr;
    // The walk never enters a directory link, so nothing is known of what it
    // leads to; removing the link would take a tree that may not be empty.
    if (!listed && name == nullptr && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return 0;

    char path[kListedPathCapacity];
    if (!JoinWalkPath(action_, path, sizeof path, root, subdir, name)) {
        // A file that gets no path never reaches DeleteOne, so it is counted here as both
        // candidate and failure, which makes the run end in ResultError. A directory is left out
        // without being counted.
        if (name != nullptr) {
            ++candidates_;
            ++failed_;
        }
        return 0;
    }
    DELETE_ENTRY* entry = static_cast<DELETE_ENTRY*>(malloc(sizeof(DELETE_ENTRY)));
    if (entry == nullptr) {
        ReportAllocFailure();
        collectionFailed_ = true;
        return 1;
    }
    CopyBounded(entry->path, path, sizeof entry->path);
    entry->listedDirectory = listed ? 1 : 0;
    entry->sizeHigh = sizeHigh;
    entry->sizeLow = sizeLow;
    entry->attributes = attributes;
    if (files_.Append(entry) != 0) {
        // The list did not take the entry, so it still belongs to this method; entries that were
        // appended are freed by Clear(true).
        free(entry);
        ReportAllocFailure();
        collectionFailed_ = true;
        return 1;
    }
    // The 16 extra bytes cover the seven characters of the prefix, the line break and the
    // terminator, even for the longest path.
    char trace[kListedPathCapacity + 16];
    FormatBounded(trace, sizeof trace, "Added: %s\n", path);
    OutputDebugStringA(trace);
    if (!IsDirectory(attributes) && !listed) ++candidates_;
    return 0;
}

// Directory reports carry no name: they pass any INCLUDES and fall to any
// EXCLUDES pattern.
bool DELETE_FILES_RUN::PassesPatterns(const char* name) const {
    const bool hasExcludes = HasRows(action_->excludes_);
    if (name == nullptr) return !hasExcludes;
    // Excludes win over includes. With includes *.tmp and excludes a*, b.tmp passes, a.tmp is
    // dropped by the second test and b.txt by the first.
    if (HasRows(action_->includes_) && !MatchWildcardList(name, action_->includes_, 0, '\n')) return false;
    if (hasExcludes && MatchWildcardList(name, action_->excludes_, 0, '\n')) return false;
    return true;
}

void DELETE_FILES_RUN::DeleteAll() {
    // Next continues from the list's current position, so the pass has to start with a rewind.
    files_.Rewind();
    for (const void* next = files_.Next(); next != nullptr; next = files_.Next()) {
        if (Stopped()) return;
        DeleteOne(static_cast<const DELETE_ENTRY*>(next));
    }
}

void DELETE_FILES_RUN::DeleteOne(const DELETE_ENTRY* entry) {
    if (IsDirectory(entry->attributes)) {
        // Directories touch none of the counters, so one that stays behind does not turn the
        // result into an error.
        const bool wanted = entry->listedDirectory != 0 ? action_->deleteEmptyDirs_ != 0
                                                        : action_->deleteEmptySubDirs_ != 0;
        // One that is not empty, or cannot go for another reason, stays.
        if (wanted) RemoveEmptyDirectory(entry->path);
        return;
    }
    if (RemoveFile(entry->path) != 0) {
        ++failed_;
        Report(3, "DeleteFileFailed", entry->path);
        return;
    }
    ++deleted_;
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. A high half of 1 and a low half of 5 add 4294967301 bytes.
    deletedBytes_ += (static_cast<uint64_t>(entry->sizeHigh) << 32) | entry->sizeLow;
    Report(4, "FileDeleted", entry->path);
}

void DELETE_FILES_RUN::StoreOutputs() {
    RUN_CONTEXT* context = action_->CurrentRunContext();
    const bool failed = failed_ != 0 || collectionFailed_;
    // The result goes first; if it is not accepted, none of the four output variables is set.
    if (!action_->StoreRunResult(context, failed ? ResultError : ResultOk)) return;
    const char* q = action_->Qualifier();
    context->SetOutputLong(q, "TotalFilesDeleted", deleted_);
    context->SetOutputLong(q, "FilesNotDeleted", failed_);
    // Rounding down happens once, on the sum: two files of 600 bytes give 1 KB and 0 MB.
    context->SetOutputLong(q, "TotalKbDeleted", static_cast<int32_t>(deletedBytes_ / 1024));
    context->SetOutputLong(q, "TotalMbDeleted", static_cast<int32_t>(deletedBytes_ / 1024 / 1024));
}
