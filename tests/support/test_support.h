// Small helpers that tests in both trees share: a scratch directory that
// cleans up after itself and paths to the checked-in fixtures.
#pragma once

#include <string>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() joined with a relative name by the platform's separator.
    std::string join(const std::string& name) const;

private:
    std::string path_;
};

// A path below the source tree, in the form the program under test takes
// (a drive-letter path under Wine).
std::string SourcePath(const std::string& relative);

bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

}  // namespace testsupport
