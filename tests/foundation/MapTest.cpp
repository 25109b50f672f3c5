/*
 * Pins down how the map treats duplicate keys, growth, absent keys and copies.
 */
#include "foundation/Map.h"

#include <gtest/gtest.h>

TEST(Map, Add_DuplicateKeyStoresSecondNodeAndLookupFindsFirst) {
    VObj::CMap<int, int> counts;
    counts.Add(5, 1);
    counts.Add(5, 2);
    EXPECT_EQ(counts.GetCount(), 2);
    int value = 0;
    EXPECT_TRUE(counts.Lookup(5, value));
    EXPECT_EQ(value, 1);
    // Takes out one node, the first; the value 2 from the second Add then becomes visible.
    EXPECT_TRUE(counts.Delete(5));
    EXPECT_TRUE(counts.Lookup(5, value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(counts.Lookup(6, value));
    EXPECT_EQ(value, 2);
}

TEST(Map, Values_StayInPlaceWhileTheIndexGrows) {
    VObj::CMap<VObj::CUnicodeString, int> positions;
    // Held across 499 more insertions, so values must not move when the index grows.
    int& first = positions.Add(u"first", 0);
    for (int i = 1; i < 500; ++i)
        positions.Add(VObj::UnicodeStr(i), i);
    first = 42;
    EXPECT_EQ(positions.Get(u"first"), 42);
    EXPECT_EQ(positions.Get(u"499"), 499);
    EXPECT_GT(positions.GetHashSize(), 31);
    int sum = 0;
    for (int p = positions.GetFirstPosition(); p >= 0; p = positions.GetNextPosition(p))
        sum += positions.GetValueAt(p);
    // The write through the reference counts: 42 plus 1 to 499 gives 124792.
    EXPECT_EQ(sum, 42 + 499 * 500 / 2);
}

TEST(Map, PointerKeys_AbsentKeyIsInternalError) {
    int a = 0, b = 0;
    VObj::CMap<const int*, int> map;
    map.Add(&a, 1);
    EXPECT_EQ(map.Get(&a), 1);
    EXPECT_TRUE(map.Has(&a));
    EXPECT_THROW(map.Get(&b), VObj::CInternalError);
    EXPECT_THROW(map.Remove(&b), VObj::CInternalError);
    VObj::CMap<const int*, int> copy = map;
    // The copy has its own nodes and keeps answering after this.
    map.DeleteAll();
    EXPECT_EQ(copy.Get(&a), 1);
    EXPECT_FALSE(map.Has(&a));
}
