/*
 * Checks CHashTable from its slot layout up to its behaviour as a set. Keys start in home slots
 * chosen by the hash; keys that share one move to overflow blocks of four slots behind the home
 * slots, joined by links. The tests pick integer keys whose remainders make the layout predictable
 * and walk the positions to see where each key landed. A last group compares long runs of
 * operations with a reference set and checks copying and moving.
 */
#include "foundation/HashTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

using CIntSet = VObj::CHashTable<int>;

// A position is a slot number, and a negative one ends the walk. Slots that hold a link or nothing
// are passed over.
std::vector<int> SlotsOf(const CIntSet& set) {
    std::vector<int> slots;
    for (int p = set.GetFirstPosition(); p >= 0; p = set.GetNextPosition(p))
        slots.push_back(p);
    return slots;
}

// Keys come in slot order, which is neither the order of insertion nor sorted.
std::vector<int> KeysInOrder(const CIntSet& set) {
    std::vector<int> keys;
    for (int p = set.GetFirstPosition(); p >= 0; p = set.GetNextPosition(p))
        keys.push_back(set.GetAt(p));
    return keys;
}

} // namespace

// The result is strictly above the argument, so 31 gives 37, and anything below 2 gives 2.
TEST(HashTable, UpperPrimeNumber_SmallestPrimeAbove) {
    const std::pair<int, int> cases[] = {{-5, 2},  {0, 2},   {1, 2},   {2, 3},      {30, 31},
                                         {31, 37}, {36, 37}, {37, 41}, {1000, 1009}};
    for (auto [n, prime] : cases)
        EXPECT_EQ(VObj::UpperPrimeNumber(n), prime) << n;
}

TEST(HashTable, FirstInsertion_Creates31HomeSlots) {
    CIntSet set;
    EXPECT_EQ(set.GetSlotCount(), 0);
    EXPECT_EQ(set.GetHashSize(), 0);
    EXPECT_EQ(set.GetFirstPosition(), -1);
    EXPECT_EQ(set.GetBlockCount(), 0);
    set.Set(40);
    EXPECT_EQ(set.GetHashSize(), 31);
    EXPECT_EQ(set.GetSlotCount(), 31);
    // 40 leaves 9 when divided by 31.
    EXPECT_EQ(SlotsOf(set), (std::vector<int>{9}));
}

TEST(HashTable, SharedHomeSlot_ChainsThroughOverflowBlocks) {
    // Keys 5, 36, 67, 98 and 129 all have home slot 5 of 31.
    CIntSet set;
    set.Set(5);
    set.Set(36);
    // The second key turns home slot 5 into a link to the new block at 31. Key 5 moves there and
    // 36 follows it at 32, so the table has 31 + 4 slots.
    EXPECT_EQ(set.GetLinkTarget(5), 31);
    EXPECT_EQ(set.GetSlotCount(), 35);
    EXPECT_EQ(SlotsOf(set), (std::vector<int>{31, 32}));
    EXPECT_EQ(KeysInOrder(set), (std::vector<int>{5, 36}));

    set.Set(67);
    set.Set(98);
    EXPECT_EQ(SlotsOf(set), (std::vector<int>{31, 32, 33, 34}));
    // The block at 31 to 34 is full, so its last slot becomes a link. Key 98 moves on to 35 and
    // 129 goes to 36.
    set.Set(129);
    EXPECT_EQ(set.GetLinkTarget(34), 35);
    EXPECT_EQ(SlotsOf(set), (std::vector<int>{31, 32, 33, 35, 36}));
    EXPECT_EQ(KeysInOrder(set), (std::vector<int>{5, 36, 67, 98, 129}));
    for (int key : {5, 36, 67, 98, 129})
        EXPECT_TRUE(set.Has(key)) << key;
    // 160 has home slot 5 too, so the search has to follow the whole chain before it fails.
    EXPECT_FALSE(set.Has(160));
    EXPECT_EQ(set.GetCount(), 5);
}

TEST(HashTable, FifthOverflowBlock_RehashesToNextPrime) {
    CIntSet set;
    // Each pair shares a home slot and so takes one overflow block.
    for (int home = 0; home < 4; ++home) {
        set.Set(home);
        set.Set(home + 31);
    }
    EXPECT_EQ(set.GetSlotCount(), 47); // 31 home slots and 4 blocks: the limit
    set.Set(4);
    set.Set(35); // would need a fifth block
    EXPECT_EQ(set.GetHashSize(), 37);
    EXPECT_EQ(set.GetSlotCount(), 37);
    // With 37 home slots all ten keys are below the hash size, so each has a slot of its own and
    // no block is left.
    EXPECT_EQ(KeysInOrder(set), (std::vector<int>{0, 1, 2, 3, 4, 31, 32, 33, 34, 35}));
    EXPECT_EQ(set.GetCount(), 10);
}

TEST(HashTable, DeleteAndRemove_EmptySlotIsReused) {
    CIntSet set;
    set.Set(7);
    set.Set(8);
    EXPECT_TRUE(set.Delete(7));
    // Delete reports a missing key by its result, while Remove treats it as an internal error.
    EXPECT_FALSE(set.Delete(7));
    EXPECT_EQ(SlotsOf(set), (std::vector<int>{8}));
    set.Set(7);
    EXPECT_EQ(SlotsOf(set), (std::vector<int>{7, 8}));

    // A slot emptied inside a chain is taken by the next key of that chain.
    set.Set(38);
    set.Set(69);
    set.Remove(38);
    EXPECT_THROW(set.Remove(38), VObj::CInternalError);
    set.Set(100);
    // 7, 38, 69 and 100 share home slot 7. Key 100 takes the place of 38 between 7 and 69, and 8
    // comes first because it still sits in its home slot.
    EXPECT_EQ(KeysInOrder(set), (std::vector<int>{8, 7, 100, 69}));
}

TEST(HashTable, DeleteAll_KeepsIndexAndReusesNodes) {
    CIntSet set;
    for (int i = 0; i < 16; ++i)
        set.Set(i * 31); // one chain: four blocks, then rehashes
    const int hashSize = set.GetHashSize();
    const int slotCount = set.GetSlotCount();
    EXPECT_EQ(set.GetBlockCount(), 1);
    set.DeleteAll();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.GetFirstPosition(), -1);
    EXPECT_EQ(set.GetHashSize(), hashSize);
    EXPECT_EQ(set.GetSlotCount(), slotCount);
    for (int i = 0; i < 16; ++i)
        set.Set(i);
    EXPECT_EQ(set.GetBlockCount(), 1);
    // One node block holds 16 nodes. The second filling used up the ones kept by DeleteAll, so the
    // 17th key needs a new block.
    set.Set(16);
    EXPECT_EQ(set.GetBlockCount(), 2);

    set.FreeAll();
    EXPECT_EQ(set.GetSlotCount(), 0);
    EXPECT_EQ(set.GetBlockCount(), 0);
    set.Set(1);
    // FreeAll also drops the index, so the table starts again at its first size.
    EXPECT_EQ(set.GetHashSize(), 31);
}

TEST(HashTable, ManyKeys_MatchReferenceSet) {
    std::mt19937 random(3);
    CIntSet ints;
    std::set<int> expected;
    for (int round = 0; round < 20000; ++round) {
        // Keys run from -1500 to 1499, so negative keys are covered, and the narrow range makes
        // repeated insertions and successful deletions frequent.
        int key = static_cast<int>(random() % 3000) - 1500;
        if (random() % 3 == 0) {
            EXPECT_EQ(ints.Delete(key), expected.erase(key) == 1);
        } else {
            ints.Set(key);
            expected.insert(key);
        }
    }
    EXPECT_EQ(ints.GetCount(), static_cast<int>(expected.size()));
    std::vector<int> keys = KeysInOrder(ints);
    EXPECT_EQ(std::set<int>(keys.begin(), keys.end()), expected);

    VObj::CHashTable<VObj::CUnicodeString> names;
    for (int i = 0; i < 2000; ++i)
        names.Set(u"Batch " + VObj::UnicodeStr(i));
    // A key already present is not counted twice.
    names.Set(u"Batch 7");
    EXPECT_EQ(names.GetCount(), 2000);
    for (int i = 0; i < 2000; i += 2)
        names.Remove(u"Batch " + VObj::UnicodeStr(i));
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(names.Has(u"Batch " + VObj::UnicodeStr(i)), i % 2 == 1) << i;
}

TEST(HashTable, CopyTo_EmptiesTargetFirst) {
    CIntSet source;
    for (int key : {40, 9, 3})
        source.Set(key);
    CIntSet target;
    target.Set(77);
    source.CopyTo(target);
    // 40 and 9 share home slot 9 and move to the overflow block, so 3 comes first.
    EXPECT_EQ(KeysInOrder(target), (std::vector<int>{3, 40, 9}));
    CIntSet copy = source;
    EXPECT_EQ(copy, source);
    CIntSet moved = std::move(copy);
    EXPECT_EQ(moved, source);
    EXPECT_TRUE(copy.IsEmpty());
    copy.Set(5); // a moved-from set is usable
    EXPECT_TRUE(copy.Has(5));
}
