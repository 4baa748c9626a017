#include "engine/path_confinement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A path made of the pool's own text, then outside text, then the pool's
// own text again.
struct CONFINEMENT_CASE {
    const char* pool;
    const char* outside;
    const char* after;
    PATH_CONFINEMENT expected;
};

PATH_CONFINEMENT Check(const CONFINEMENT_CASE& c) {
    const std::string path = std::string(c.pool) + c.outside + c.after;
    std::vector<unsigned char> mask(path.size() + 1, 0);
    const size_t pool = std::string(c.pool).size();
    for (size_t i = 0; i < std::string(c.outside).size(); ++i) mask[pool + i] = 1;
    return CheckPathConfinement(path.c_str(), mask.data());
}

TEST(PathConfinement, OutsideTextStaysBelowThePoolsFolder) {
    const CONFINEMENT_CASE cases[] = {
        // Names inside the folder, however they are spelt.
        {"C:\\w\\drop\\", "x", ".txt", PathConfined},
        {"C:\\w\\drop\\", "sub\\x", "", PathConfined},
        {"C:\\w\\drop\\", "sub/x", "", PathConfined},
        {"C:\\w\\drop\\", "a\\..\\x", "", PathConfined},
        {"C:\\w\\drop\\", ".\\x", "", PathConfined},
        {"C:\\w\\drop\\", "x..y", "", PathConfined},
        {"C:\\w\\drop\\", "..x", "", PathConfined},
        {"C:\\w\\drop\\pre", "..\\x", "", PathConfined},
        {"C:\\w\\drop\\", "console.log", "", PathConfined},
        {"C:\\w\\drop\\", "COM10", "", PathConfined},
        {"C:\\w\\drop\\", "LPT0", "", PathConfined},
        {"C:\\w\\drop\\", "x\\", "", PathConfined},
        {"C:\\w\\drop\\", "", "x", PathConfined},
        // Without a separator after it, the pool's last component is a
        // prefix of a name in the folder before it.
        {"C:\\w\\drop", "\\..\\x", "", PathConfined},
        // Climbs above the folder.
        {"C:\\w\\drop\\", "..\\..\\x", "", PathClimbsOut},
        {"C:\\w\\drop\\", "..\\x", "", PathClimbsOut},
        {"C:\\w\\drop\\", "..", "", PathClimbsOut},
        {"C:\\w\\drop\\", "a\\..\\..\\x", "", PathClimbsOut},
        {"C:\\w\\drop\\", ".\\..\\x", "", PathClimbsOut},
        {"C:\\w\\drop\\", "../x", "", PathClimbsOut},
        {"C:\\w\\drop\\", "...\\x", "", PathClimbsOut},
        {"C:\\w\\drop\\", ".. \\x", "", PathClimbsOut},
        {"C:\\w\\drop\\.", ".\\x", "", PathClimbsOut},
        {"C:\\w\\drop\\", "a", "\\..\\..\\x", PathConfined},
        {"C:\\w\\drop\\", "..", "\\x", PathClimbsOut},
        // Roots, drives and shares.
        {"C:\\w\\drop\\", "C:\\x", "", PathDrive},
        {"C:\\w\\drop\\", "C:x", "", PathDrive},
        {"C:\\w\\drop\\", "x:stream", "", PathDrive},
        {"C:\\w\\drop\\", "\\\\host\\share\\x", "", PathRooted},
        {"C:\\w\\drop\\", "\\x", "", PathRooted},
        {"C:\\w\\drop\\", "/x", "", PathRooted},
        {"C:\\w\\drop\\", "\\\\?\\UNC\\h\\s", "", PathRooted},
        {"C:\\w\\drop\\", "a\\\\x", "", PathRooted},
        // Devices, with an extension or trailing blanks, in any case.
        {"C:\\w\\drop\\", "CON", "", PathDevice},
        {"C:\\w\\drop\\", "nul", ".txt", PathDevice},
        {"C:\\w\\drop\\", "sub\\aux.log", "", PathDevice},
        {"C:\\w\\drop\\", "COM1", "", PathDevice},
        {"C:\\w\\drop\\", "lpt9 .txt", "", PathDevice},
        {"C:\\w\\drop\\", "PRN", "", PathDevice},
        {"C:\\w\\drop\\", "conout$", "", PathDevice},
        {"C:\\w\\drop\\c", "on", "", PathDevice},
        // A path that outside text begins is the pool's whole choice.
        {"", "C:\\x", "", PathConfined},
        {"", "\\\\host\\share\\x", "", PathConfined},
        {"", "..\\..\\x", "", PathConfined},
        {"", "NUL", "", PathConfined},
        // The pool's own text is never restricted.
        {"C:\\w\\drop\\..\\..\\x", "", "", PathConfined},
        {"\\\\host\\share\\NUL", "", "", PathConfined},
    };
    for (const CONFINEMENT_CASE& c : cases) {
        EXPECT_EQ(Check(c), c.expected) << c.pool << "|" << c.outside << "|" << c.after;
    }
}

TEST(PathConfinement, APathWithoutOutsideTextIsConfined) {
    EXPECT_EQ(CheckPathConfinement("..\\..\\x", nullptr), PathConfined);
    EXPECT_EQ(CheckPathConfinement(nullptr, nullptr), PathConfined);
}

}  // namespace
