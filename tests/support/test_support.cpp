/*
 * Gives tests a scratch directory that lives as long as its object, plus whole-file reads and
 * writes. The constructor claims a new directory and keeps its path, join builds names below it,
 * and the destructor deletes the tree from the leaves up. Removal reports no errors, so an entry
 * that cannot be deleted stays behind silently.
 */
#include "tests/support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

#ifdef _WIN32
static const char kSeparator = '\\';
#else
static const char kSeparator = '/';
#endif

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    for (;;) {
        fs::path candidate = base / ("plmtest-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        // True only when this call made the directory; a name already taken gives false, and the
        // next counter value is tried, as in plmtest-500-0, then plmtest-500-1.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate.string();
            return;
        }
    }
}

namespace {

// Removes a tree without ever entering a directory link: under Wine a Unix
// symbolic link to a directory shows as a directory, and the library's
// remove_all would walk into it and delete what it points at.
void RemoveTree(const fs::path& root) {
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
#ifdef _WIN32
        const DWORD attributes = GetFileAttributesW(entry.c_str());
        const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        const bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (directory && !link) RemoveTree(entry);
        // A directory link was not entered above, but the link itself is removed here.
        if (directory) {
            RemoveDirectoryW(entry.c_str());
        } else {
            // DeleteFileW refuses a read-only file, so the attributes are cleared first.
            SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(entry.c_str());
        }
#else
        // Kept apart from ec, which the loop condition tests: one failed entry must not end the
        // walk.
        std::error_code entryError;
        if (fs::is_directory(fs::symlink_status(entry, entryError))) RemoveTree(entry);
        fs::remove(entry, entryError);
#endif
    }
    fs::remove(root, ec);
}

}  // namespace

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::join(const std::string& name) const { return path_ + kSeparator + name; }

std::string SourcePath(const std::string& relative) {
    std::string path = std::string(PLM_SOURCE_DIR) + "/" + relative;
#ifdef _WIN32
    // With a source directory of /src, "a/b.txt" becomes Z:\src\a\b.txt.
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    path = "Z:" + path;
#endif
    return path;
}

bool WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
