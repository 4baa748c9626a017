#include "actions/copy_files_name_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text_helpers.h"

namespace {

struct APPEND {
    bool toFirst;  // which of the two lists sharing the budget
    const char* prefix;
    const char* item;
};

struct CASE {
    const char* what;
    int capacity;
    std::vector<APPEND> appends;
};

// The lists must give exactly what AppendWithEllipsis gives on plain buffers:
// the texts, the shared budget and every answer, also once the budget is
// spent and items turn into "..." or are left out.
TEST(CopyNameList, AppendsAsAppendWithEllipsisDoes) {
    const std::vector<CASE> cases = {
        {"first item without prefix", 40, {{true, "\r\n", "a"}, {true, "\r\n", "bc"}}},
        {"two lists share one budget",
         20,
         {{true, "\r\n", "abcd"}, {false, "\r\n", "efgh"}, {true, "\r\n", "ijkl"}, {false, "\r\n", "mn"}}},
        {"an item that no longer fits becomes an ellipsis",
         16,
         {{true, "\r\n", "abcdef"}, {true, "\r\n", "ghijklmnop"}, {true, "\r\n", "q"}, {true, "\r\n", "r"}}},
        {"an empty list is charged its prefix", 10, {{false, "\r\n", "abc"}, {false, "\r\n", "defg"}}},
        {"empty and null texts", 12, {{true, nullptr, "ab"}, {true, "\r\n", nullptr}, {true, "\r\n", ""}}},
        {"budget used up exactly", 8, {{true, "\r\n", "abcdef"}, {true, "\r\n", "x"}, {false, "", "y"}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> plain[2] = {std::vector<char>(c.capacity, '\0'),
                                      std::vector<char>(c.capacity, '\0')};
        int plainBudget = c.capacity;
        COPY_NAME_LIST lists[2] = {COPY_NAME_LIST(c.capacity), COPY_NAME_LIST(c.capacity)};
        int budget = c.capacity;
        for (const APPEND& a : c.appends) {
            const int k = a.toFirst ? 0 : 1;
            const int expected = AppendWithEllipsis(plain[k].data(), &plainBudget, a.prefix, a.item);
            EXPECT_EQ(lists[k].Append(&budget, a.prefix, a.item), expected);
            EXPECT_EQ(budget, plainBudget);
            EXPECT_EQ(std::string(lists[0].Text()), std::string(plain[0].data()));
            EXPECT_EQ(std::string(lists[1].Text()), std::string(plain[1].data()));
        }
    }
}

}  // namespace
