/*
 * Checks the text form of integer sets both ways: members written with closing semicolons, and
 * such text parsed back into a set.
 */
#include "foundation/IndexSet.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(IndexSet, IndexSetToString_MembersInSetOrder) {
    VObj::CHashTable<int> set;
    EXPECT_EQ(IndexSetToString(set).ToUtf8(), "");
    for (int id : {40, 9, 3})
        set.Set(id);
    // Neither insertion nor numeric order: the text follows the set's own walk.
    EXPECT_EQ(IndexSetToString(set).ToUtf8(), "3;40;9;");
}

TEST(IndexSet, StringToIndexSet_Pieces) {
    const struct {
        const char* Text;
        std::set<int> Expected;
    } cases[] = {
        {"4;9;", {4, 9}},     {"4;9", {4}},      {"word;-1;7;", {7}}, {"", {}},
        {";;", {}},           {" 5;6 ;", {}},    {"0;0;2;", {0, 2}},  {"-2;x", {-2}},
        {"99999999999;", {}}, {"12;3.5;", {12}},
    };
    // A piece needs its closing semicolon, so "4;9" gives just 4; blanks and overflowing numbers
    // drop a piece.
    for (const auto& c : cases) {
        VObj::CHashTable<int> set;
        set.Set(1234); // emptied first
        StringToIndexSet(c.Text, set);
        std::set<int> got;
        for (int p = set.GetFirstPosition(); p >= 0; p = set.GetNextPosition(p))
            got.insert(set.GetAt(p));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}
