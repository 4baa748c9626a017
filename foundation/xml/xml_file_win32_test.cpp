/*
 * Checks how loading and saving behave when another handle holds the same file, using real files
 * in a temporary directory. A second handle opened with a chosen share mode plays the other
 * process, and its scope decides when the file is let go. The last test calls the file functions
 * directly and asks Windows whether the handles they open could pass to a child process.
 */
#include <windows.h>
#include <io.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_file.h"
#include "tests/support/test_support.h"

namespace {

// Closes the handle at the end of its scope, which is what unlocks the file for the steps that
// follow.
struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

HANDLE OpenWithShare(const std::string& path, DWORD share) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

const char kText[] = "<?xml version=\"1.0\"?>\r\n<a>x</a>\r\n";

TEST(XmlFileWin32, ReadingSharesWithWritersButNotWithLocks) {
    testsupport::TempDir dir;
    std::string path = dir.join("pool.vexil");
    ASSERT_TRUE(testsupport::WriteFile(path, kText));
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    {
        Handle writer{OpenWithShare(path, FILE_SHARE_READ | FILE_SHARE_WRITE)};
        ASSERT_NE(writer.h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(document.LoadFile(path.c_str(), &line, &column), XML_OK);
    }
    {
        // Share mode 0 refuses every further open, so the load fails before it parses anything and
        // the position stays at 0, 0.
        Handle locked{OpenWithShare(path, 0)};
        ASSERT_NE(locked.h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(document.LoadFile(path.c_str(), &line, &column), XML_ACCESS_DENIED);
        EXPECT_EQ(line, 0);
        EXPECT_EQ(column, 0);
    }
}

// A file that another process holds and will not let go stays as it was,
// and the new content is not left behind beside it.
TEST(XmlFileWin32, SaveOverALockedFileKeepsIt) {
    testsupport::TempDir dir;
    std::string path = dir.join("pool.vexil");
    ASSERT_TRUE(testsupport::WriteFile(path, kText));
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    ASSERT_EQ(document.ParseText("<?xml version=\"1.0\"?><b/>", &line, &column), XML_OK);
    {
        Handle locked{OpenWithShare(path, 0)};
        ASSERT_NE(locked.h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(document.SaveFile(path.c_str()), XML_ACCESS_DENIED);
    }
    EXPECT_EQ(testsupport::ReadFile(path), kText);
    // .~00 is the first name CreateXmlTempFile tries, so a leftover from the failed save would
    // show up here.
    EXPECT_EQ(GetFileAttributesA((path + ".~00").c_str()), INVALID_FILE_ATTRIBUTES);
    // The lock ended with the block above, so the same save now goes through and replaces the
    // content.
    ASSERT_EQ(document.SaveFile(path.c_str()), XML_OK);
    EXPECT_EQ(testsupport::ReadFile(path),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n<b/>\r\n");
}

bool Inheritable(FILE* file) {
    DWORD flags = 0;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // A failed query counts as inheritable, so the test fails instead of passing on a handle it
    // could not inspect.
    return !GetHandleInformation(h, &flags) || (flags & HANDLE_FLAG_INHERIT) != 0;
}

// A program started meanwhile must not hold a task pool file or its new
// content open after the service let go of it.
TEST(XmlFileWin32, FilesAreOpenedNonInheritable) {
    testsupport::TempDir dir;
    std::string path = dir.join("pool.vexil");
    ASSERT_TRUE(testsupport::WriteFile(path, kText));
    XML_RESULT result = XML_OK;
    FILE* reading = OpenXmlFileForReading(path.c_str(), &result);
    ASSERT_NE(reading, nullptr);
    EXPECT_FALSE(Inheritable(reading));
    fclose(reading);
    char tempPath[1024];
    FILE* writing = CreateXmlTempFile(path.c_str(), tempPath, sizeof tempPath, &result);
    ASSERT_NE(writing, nullptr);
    EXPECT_FALSE(Inheritable(writing));
    fclose(writing);
    RemoveXmlTempFile(tempPath);
}

}  // namespace
