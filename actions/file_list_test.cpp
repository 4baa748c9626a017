#include "actions/file_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int* NewEntry(int value) {
    int* entry = static_cast<int*>(malloc(sizeof(int)));
    *entry = value;
    return entry;
}

std::vector<int> Walk(FILE_LIST& list) {
    std::vector<int> seen;
    list.Rewind();
    for (void* e = list.Next(); e != nullptr; e = list.Next()) seen.push_back(*static_cast<int*>(e));
    return seen;
}

}  // namespace

TEST(FileList, EmptyListAnswersNullAndStaysUsable) {
    FILE_LIST list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    list.RemoveFirst();
    list.Clear(true);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(FileList, NextRunsInAppendOrderAndStartsAgainAfterTheEnd) {
    FILE_LIST list;
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(list.Append(NewEntry(i)), 0);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 2, 3}));
    // After the null that ends a walk the cursor is unset: Next starts over.
    EXPECT_EQ(*static_cast<int*>(list.Next()), 1);
    EXPECT_EQ(*static_cast<int*>(list.First()), 1);
    list.Clear(true);
}

TEST(FileList, RemoveFirstMovesACursorOffTheRemovedNode) {
    FILE_LIST list;
    int* first = NewEntry(1);
    list.Append(first);
    list.Append(NewEntry(2));
    list.Append(NewEntry(3));
    list.First();
    list.RemoveFirst();
    free(first);  // the entry stays the user's
    // The cursor now stands on the new first node, so Next goes on after it.
    EXPECT_EQ(*static_cast<int*>(list.Next()), 3);
    EXPECT_EQ(Walk(list), (std::vector<int>{2, 3}));
    while (void* entry = list.First()) {
        list.RemoveFirst();
        free(entry);
    }
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.First(), nullptr);
    // A list emptied node by node takes new entries as a fresh one.
    list.Append(NewEntry(4));
    EXPECT_EQ(Walk(list), (std::vector<int>{4}));
    list.Clear(true);
}

TEST(FileList, ClearWithoutFreeingLeavesTheEntriesToTheUser) {
    int entries[2] = {5, 6};
    FILE_LIST list;
    list.Append(&entries[0]);
    list.Append(&entries[1]);
    list.First();
    list.Clear(false);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(entries[1], 6);
}
