// Every operation that writes a text into a caller's buffer, run at each
// capacity around its result's length: it must stay inside the capacity,
// always terminate, and give either the result cut to capacity - 1 or, for
// paths, the whole path or nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

// A value that occurs in none of the texts written below, so a stray character cannot pass for an
// untouched guard.
constexpr char kGuard = '\x5A';
constexpr int kGuardBytes = 8;

// A target of exactly the given capacity with guard bytes behind it.
class GuardedBuffer {
public:
    // The whole block starts as guard bytes, and the initial text then goes into the usable part.
    // At capacity 0 nothing is copied, so data() points straight at guard bytes.
    explicit GuardedBuffer(int capacity, const char* initial = "")
        : capacity_(capacity), bytes_(static_cast<size_t>(capacity) + kGuardBytes, kGuard) {
        if (capacity > 0) CopyBounded(bytes_.data(), initial, capacity);
    }
    char* data() { return bytes_.data(); }
    bool GuardIntact() const {
        for (size_t i = static_cast<size_t>(capacity_); i < bytes_.size(); ++i) {
            if (bytes_[i] != kGuard) return false;
        }
        return true;
    }
    // Looks only within the capacity: a terminator written behind it does not count. Text() reads
    // up to the first NUL, so this must hold before it is called.
    bool Terminated() const { return memchr(bytes_.data(), '\0', capacity_) != nullptr; }
    std::string Text() const { return std::string(bytes_.data()); }

private:
    int capacity_;
    std::vector<char> bytes_;
};

// What a writer leaves when the result does not fit: Cut keeps the first capacity - 1 characters,
// Empty leaves "".
enum class WhenShort { Cut, Empty };

struct WriterCase {
    const char* name;
    // Binds an operation to fixed arguments and leaves only target and capacity open, so one loop
    // can run functions with quite different signatures.
    std::function<void(char* out, int capacity)> write;
    std::string whole;  // the result when everything fits
    WhenShort whenShort;
    const char* initial = "";  // what the target holds before the call, cut to fit
};

std::vector<WriterCase> Writers() {
    // Static, because the lambdas use both tables without capturing them and run after this
    // function has returned.
    static const char* kList = "alpha,beta,gamma";
    static const NAME_VALUE kRows[] = {{"Hours", 3}, {"Minutes", 2}, {"Seconds", 1}};
    return {
        {"CopyBounded", [](char* o, int c) { CopyBounded(o, "0123456789", c); }, "0123456789",
         WhenShort::Cut},
        {"AppendBounded", [](char* o, int c) { AppendBounded(o, "cdef", c); }, "abcdef",
         WhenShort::Cut, "ab"},
        {"IntToString", [](char* o, int c) { IntToString(-2147483647 - 1, o, c); }, "-2147483648",
         WhenShort::Cut},
        {"BoolToString", [](char* o, int c) { BoolToString(0x100, o, c); }, "0", WhenShort::Cut},
        {"CharToString", [](char* o, int c) { CharToString('x', o, c); }, "x", WhenShort::Cut},
        {"FormatHex", [](char* o, int c) { FormatHex(0xDEADBEEFu, o, c); }, "0xDEADBEEF",
         WhenShort::Cut},
        {"NextToken",
         [](char* o, int c) {
             // A fresh cursor for each call, since NextToken gets its address and may move it; the
             // cases would otherwise depend on each other.
             const char* cursor = kList;
             NextToken(&cursor, ',', o, c);
         },
         "alpha", WhenShort::Cut},
        {"NthToken", [](char* o, int c) { NthToken(kList, 2, ',', o, c); }, "gamma",
         WhenShort::Cut},
        {"SplitAtFirst head",
         [](char* o, int c) {
             // The half not under test gets ample room, so only the other one can run short.
             char tail[32];
             SplitAtFirst(kList, ',', o, c, tail, sizeof tail);
         },
         "alpha", WhenShort::Cut},
        {"SplitAtFirst tail",
         [](char* o, int c) {
             char head[32];
             SplitAtFirst(kList, ',', head, sizeof head, o, c);
         },
         "beta,gamma", WhenShort::Cut},
        {"MidPart", [](char* o, int c) { MidPart("0123456789", 2, 5, o, c); }, "23456",
         WhenShort::Cut},
        {"LeftPart", [](char* o, int c) { LeftPart("0123456789", 4, o, c); }, "0123",
         WhenShort::Cut},
        {"RightPart", [](char* o, int c) { RightPart("0123456789", 4, o, c); }, "6789",
         WhenShort::Cut},
        {"LookupNameByValue", [](char* o, int c) { LookupNameByValue(kRows, 3, 2, o, c); },
         "Minutes", WhenShort::Cut},
        {"GetExtension", [](char* o, int c) { GetExtension("C:\\a\\file.html", o, c); }, "html",
         WhenShort::Empty},
        {"SplitExtension base",
         [](char* o, int c) {
             // As with SplitAtFirst, only one of the two outputs is short. This matters more here,
             // as a path part that does not fit comes out empty instead of cut.
             char ext[32];
             SplitExtension("C:\\a\\file.html", o, c, ext, sizeof ext);
         },
         "C:\\a\\file", WhenShort::Empty},
        {"SplitExtension ext",
         [](char* o, int c) {
             char base[32];
             SplitExtension("C:\\a\\file.html", base, sizeof base, o, c);
         },
         "html", WhenShort::Empty},
        {"JoinPath", [](char* o, int c) { JoinPath(o, "C:\\a", "b", "txt", c); }, "C:\\a\\b.txt",
         WhenShort::Empty},
    };
}

TEST(BoundedWriters, StayInsideCapacityAndTerminate) {
    for (const WriterCase& w : Writers()) {
        const int length = static_cast<int>(w.whole.size());
        // Runs from room for the terminator alone to one byte more than needed. For "alpha" that
        // is 1 to 7, with 6 the first capacity that fits.
        for (int capacity = 1; capacity <= length + 2; ++capacity) {
            SCOPED_TRACE(std::string(w.name) + " capacity " + std::to_string(capacity));
            // A new buffer each time, so no text is left from the capacity before. The initial
            // text is cut as well: at capacity 2 the append case starts with "a", has no room left
            // and must still end as "a".
            GuardedBuffer buffer(capacity, w.initial);
            w.write(buffer.data(), capacity);
            EXPECT_TRUE(buffer.GuardIntact());
            // Stops the test on failure, because reading the text without a terminator would run
            // past the buffer.
            ASSERT_TRUE(buffer.Terminated());
            std::string expected = w.whole;
            // At capacity 4 "alpha" must come out as "alp", but the extension "html" as "".
            if (length > capacity - 1) {
                expected = w.whenShort == WhenShort::Cut ? w.whole.substr(0, capacity - 1) : "";
            }
            EXPECT_EQ(buffer.Text(), expected);
        }
    }
}

TEST(BoundedWriters, NullTargetOrNoCapacityWritesNothing) {
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        // With capacity 0 the buffer consists of guard bytes only, so a single byte written, even
        // a terminator, is noticed.
        GuardedBuffer buffer(0);
        w.write(buffer.data(), 0);
        EXPECT_TRUE(buffer.GuardIntact());
        w.write(buffer.data(), -5);
        EXPECT_TRUE(buffer.GuardIntact());
        // There is nothing to compare here: the call passes by returning without touching the null
        // target.
        w.write(nullptr, 16);
    }
}

TEST(BoundedWriters, CopyClearsTheTargetBehindTheText) {
    char target[8];
    memset(target, 'x', sizeof target);
    CopyBounded(target, "ab", sizeof target);
    // Compares all 8 bytes, so the six behind "ab" must have turned from 'x' to NUL.
    EXPECT_EQ(std::string(target, sizeof target), std::string("ab\0\0\0\0\0\0", 8));
}

TEST(BoundedWriters, AppendLeavesAFullTargetAlone) {
    // Four characters and the terminator fill the capacity of 5. Appending must neither replace
    // the last character nor move the terminator.
    GuardedBuffer full(5, "abcd");
    AppendBounded(full.data(), "e", 5);
    EXPECT_EQ(full.Text(), "abcd");
    EXPECT_TRUE(full.GuardIntact());
    AppendBounded(full.data(), nullptr, 5);
    EXPECT_EQ(full.Text(), "abcd");
}

// The list form holds a NUL after each entry and one more at the end; an
// entry that would leave no room for that final NUL is left out.
TEST(BoundedWriters, IntListToTextKeepsRoomForTheClosingNul) {
    const int32_t values[] = {7, -1, 123, 45};
    // An entry that does not fit is passed over and later ones are still tried. At capacity 6, "7"
    // takes 2 bytes, "123" would need 4 and the final NUL, making 7, but "45" ends at exactly 6.
    // At 9 "123" fits and "45" would need 10 in all.
    struct Case {
        int capacity;
        // Built with explicit lengths because of the NUL bytes. The literals are split after "\0"
        // because digits directly behind it would be read as part of the octal escape.
        std::string expected;
    } cases[] = {
        {1, std::string("\0", 1)},
        {2, std::string("\0", 1)},
        {3, std::string("7\0\0", 3)},
        {6, std::string("7\0"
                        "45\0\0",
                        6)},
        {9, std::string("7\0"
                        "123\0\0",
                        7)},
        {10, std::string("7\0"
                         "123\0"
                         "45\0\0",
                         10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        GuardedBuffer buffer(c.capacity);
        // The -1 is the value to leave out: it stands in the list but in none of the expected
        // texts.
        IntListToText(values, 4, -1, buffer.data(), c.capacity);
        EXPECT_TRUE(buffer.GuardIntact());
        // Compares only the expected bytes, so what lies between the final NUL and the capacity is
        // left open.
        EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected);
    }
}

}  // namespace
