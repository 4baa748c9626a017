#include <windows.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "foundation/catalogue.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

constexpr int kPathCapacity = 512;
// Raw values are kept up to this length; a caller asking for more reads
// the file itself.
constexpr int kRawCapacity = 2048;
// Keys may come from data; past this many the kept values start over.
constexpr size_t kMaxKeptValues = 4096;

// The catalogue file of the current language: beside the program, else in
// "common" beside the program's directory (used without a further test).
// Answers whether the file is there, with its attributes.
// The program's directory: the process's own file does not move while it
// runs, so it is asked for once.
struct PROGRAM_DIRECTORY {
    char text[kPathCapacity];
    PROGRAM_DIRECTORY() {
        DWORD n = GetModuleFileNameA(nullptr, text, sizeof text);
        if (n == 0 || n >= sizeof text) text[0] = '\0';
        CutLastComponent(text);
    }
};

const char* ProgramDirectory() {
    static const PROGRAM_DIRECTORY directory;
    return directory.text;
}

bool CatalogPath(char* path, int capacity, WIN32_FILE_ATTRIBUTE_DATA* found) {
    char name[32];
    CatalogFileName(GetCatalogLanguage(), name, sizeof name);
    char dir[kPathCapacity];
    CopyBounded(dir, ProgramDirectory(), sizeof dir);
    JoinPath(path, dir, name, nullptr, capacity);
    if (GetFileAttributesExA(path, GetFileExInfoStandard, found)) return true;
    CutLastComponent(dir);
    AppendBounded(dir, "\\common", sizeof dir);
    JoinPath(path, dir, name, nullptr, capacity);
    return GetFileAttributesExA(path, GetFileExInfoStandard, found) != 0;
}

// The raw values read from one state of one catalogue file. A report looks
// up a handful of keys again and again, and the profile reader opens and
// parses the file on every call; the file's path, size and write time,
// asked at every lookup, tell when the kept values no longer hold, so a
// changed file still takes effect with the next lookup.
class KEPT_VALUES {
public:
    // Fills out (capacity at most kRawCapacity) with the raw value.
    void Lookup(const char* section, const char* key, char* out, int capacity) {
        char path[kPathCapacity];
        WIN32_FILE_ATTRIBUTE_DATA found = {};
        const bool present = CatalogPath(path, sizeof path, &found);
        std::string id = std::string(section) + '\n' + key;
        std::lock_guard<std::mutex> hold(lock_);
        if (!SameFile(path, present, found)) {
            values_.clear();
            CopyBounded(path_, path, sizeof path_);
            present_ = present;
            stamp_ = found;
        }
        auto kept = values_.find(id);
        if (kept == values_.end()) {
            char raw[kRawCapacity];
            GetPrivateProfileStringA(section, key, key, raw, sizeof raw, path);
            if (values_.size() >= kMaxKeptValues) values_.clear();
            kept = values_.emplace(std::move(id), raw).first;
        }
        CopyBounded(out, kept->second.c_str(), capacity);
    }

private:
    bool SameFile(const char* path, bool present, const WIN32_FILE_ATTRIBUTE_DATA& found) const {
        if (CompareExact(path, path_) != 0 || present != present_) return false;
        if (!present) return true;
        return found.nFileSizeHigh == stamp_.nFileSizeHigh && found.nFileSizeLow == stamp_.nFileSizeLow &&
               CompareFileTime(&found.ftLastWriteTime, &stamp_.ftLastWriteTime) == 0 &&
               CompareFileTime(&found.ftCreationTime, &stamp_.ftCreationTime) == 0;
    }

    std::mutex lock_;
    char path_[kPathCapacity] = "";
    bool present_ = false;
    WIN32_FILE_ATTRIBUTE_DATA stamp_ = {};
    std::unordered_map<std::string, std::string> values_;
};

KEPT_VALUES& Kept() {
    // Never destroyed: workers may still look up while the process ends.
    static KEPT_VALUES* kept = new KEPT_VALUES;
    return *kept;
}

}  // namespace

void GetCatalogMessage(char* out, int capacity, const char* section, const char* key,
                       const char* insert1, const char* insert2, const char* insert3,
                       const char* insert4) {
    if (out == nullptr || capacity < 1) return;
    if (IsBlank(key)) {
        out[0] = '\0';
        return;
    }
    if (section == nullptr) section = "";
    if (capacity <= kRawCapacity) {
        Kept().Lookup(section, key, out, capacity);
    } else {
        char path[kPathCapacity];
        WIN32_FILE_ATTRIBUTE_DATA found;
        CatalogPath(path, sizeof path, &found);
        GetPrivateProfileStringA(section, key, key, out, static_cast<DWORD>(capacity), path);
    }
    FinishCatalogText(out, capacity, insert1, insert2, insert3, insert4);
}
