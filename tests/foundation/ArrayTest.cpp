/*
 * Exercises the VObj arrays and QuickSort, looking at capacity, ownership and the order of ties as
 * well as at the content. The growth tests share a helper that lists the capacities an array
 * passes through. The ownership test uses elements that log their own destruction, and the sort
 * tests use tagged elements, which make equal keys distinguishable. Exact capacities and tie
 * orders are expected, so a change to a growth step or to the partitioning shows up here even if
 * the results are still sorted.
 */
#include "foundation/Array.h"

#include "platform/veltobj/UnicodeString.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Adds 0 to count - 1 and notes the capacity whenever it differs from the last one noted. The
// first entry is the capacity after the first Add, so the one before it is not in the list.
template <typename TArray>
std::vector<int> CapacitiesWhileAdding(TArray& array, int count) {
    std::vector<int> capacities;
    for (int i = 0; i < count; ++i) {
        array.Add(i);
        if (capacities.empty() || capacities.back() != array.GetCapacity())
            capacities.push_back(array.GetCapacity());
    }
    return capacities;
}

// An element whose identity survives sorting, so the order of ties shows.
struct CTagged {
    int Key;
    int Id;
};

// Looks at Key alone, so elements with different ids can still be equal.
int CompareKeys(const CTagged& a, const CTagged& b) {
    return a.Key < b.Key ? -1 : (b.Key < a.Key ? 1 : 0);
}

// Takes the items by value because the sort works in place.
std::vector<int> SortedIds(std::vector<CTagged> items) {
    VObj::QuickSort(items.data(), static_cast<int>(items.size()), CompareKeys);
    std::vector<int> ids;
    for (const CTagged& item : items)
        ids.push_back(item.Id);
    return ids;
}

// Writes its id to the log when destroyed. The log is held by reference and must outlive every
// element.
class CCounted {
public:
    explicit CCounted(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
    ~CCounted() { m_log.push_back(m_id); }

private:
    std::vector<int>& m_log;
    int m_id;
};

} // namespace

TEST(Array, Add_GrowsByHalfAtLeastEight) {
    VObj::CArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 0);
    // Each step adds half the capacity but at least 8: 8, 16, 24, then 24 + 12 = 36, 54, 81 and 81
    // + 40 = 121. The 82nd element is the first that no longer fits in 81.
    EXPECT_EQ(CapacitiesWhileAdding(a, 82), (std::vector<int>{8, 16, 24, 36, 54, 81, 121}));
}

TEST(Array, SetSize_DefaultElementsAndBufferKept) {
    VObj::CArray<VObj::CUnicodeString> a;
    a.SetSize(3);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_TRUE(a[0].IsEmpty() && a[1].IsEmpty() && a[2].IsEmpty());
    EXPECT_EQ(a.GetCapacity(), 8);
    a.SetSize(0);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 8);
    a.SetSize(20); // missing room larger than the step
    // A normal step from 8 would reach only 16, so the capacity becomes the 20 that is needed.
    EXPECT_EQ(a.GetCapacity(), 20);
}

TEST(Array, InsertAndDelete_EdgeIndices) {
    VObj::CArray<int> a{1, 2, 3};
    // An index equal to the count appends.
    a.InsertAt(4, a.GetCount());
    a.InsertAt(0, 0);
    EXPECT_EQ(a, (VObj::CArray<int>{0, 1, 2, 3, 4}));
    a.DeleteAt(2, 0);
    EXPECT_EQ(a, (VObj::CArray<int>{0, 1, 2, 3, 4}));
    a.DeleteAt(1, 3);
    EXPECT_EQ(a, (VObj::CArray<int>{0, 4}));
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a.Find(4), 1);
    EXPECT_EQ(a.Find(7), -1);
}

// The argument refers to an element inside the buffer that is about to be replaced. Without a copy
// taken first, the new element would be read from memory already given up.
TEST(Array, AddAndInsert_OwnElementWhileGrowing_CopiedBeforeBufferMoves) {
    VObj::CArray<VObj::CUnicodeString> a;
    for (int i = 0; i < 8; ++i)
        a.Add(VObj::UnicodeStr(i) + u" and a text too long for small-string room");
    ASSERT_EQ(a.GetCount(), a.GetCapacity());
    a.Add(a[0]);
    EXPECT_EQ(a.Last(), a[0]);
    while (a.GetCount() < a.GetCapacity())
        a.Add(u"x");
    // The array is full again, so this insertion both grows the buffer and shifts the elements.
    // The old a[1] ends up at index 2, which is why it is compared with the new a[0].
    a.InsertAt(a[1], 0);
    EXPECT_EQ(a[0], a[2]);
}

TEST(Array, CopyTo_ExactCapacityAndSelfCopyKeepsContent) {
    VObj::CArray<VObj::CUnicodeString> source{u"a", u"b", u"c", u"d", u"e"};
    VObj::CArray<VObj::CUnicodeString> target;
    source.CopyTo(target);
    // A copy into an empty array takes just the room it needs, not the minimum step of 8.
    EXPECT_EQ(target.GetCapacity(), 5);
    EXPECT_EQ(target, source);
    VObj::CArray<VObj::CUnicodeString> bigger;
    bigger.SetSize(30);
    bigger = source;
    // A buffer that is already large enough is kept.
    EXPECT_EQ(bigger.GetCapacity(), 30);
    EXPECT_EQ(bigger, source);
    VObj::CArray<VObj::CUnicodeString>& alias = source;
    // An assignment that emptied its target before copying would lose all five strings here.
    source = alias;
    EXPECT_EQ(source.GetCount(), 5);
    EXPECT_EQ(source[4].ToUtf8(), "e");
}

TEST(Array, MoveTo_HandsOverBufferAndLeavesSourceEmpty) {
    VObj::CArray<int> source{1, 2, 3};
    VObj::CArray<int> target{9};
    source.MoveTo(target);
    EXPECT_EQ(target, (VObj::CArray<int>{1, 2, 3}));
    // This is the capacity of the source's buffer, which changes hands without a copy.
    EXPECT_EQ(target.GetCapacity(), 8);
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(source.GetCapacity(), 0);
}

// The log is declared before the array, so it is still there when the array's remaining elements
// are destroyed.
TEST(PointerArray, DeleteAt_RangeChecksAndDeletesLastFirst) {
    std::vector<int> deleted;
    VObj::CPointerArray<CCounted> a;
    for (int i = 0; i < 4; ++i)
        a.Add(std::make_unique<CCounted>(deleted, i));
    a.Add(nullptr);
    const int count = a.GetCount();

    struct {
        int Index;
        // With five slots, {3, 3} would end at 6, and {count + 1, 0} starts past the end although
        // it deletes nothing. Each of these must be refused before any element is touched.
        int Count;
    } const refused[] = {{count, 1}, {-1, 1}, {count + 1, 0}, {0, -1}, {3, 3}};
    for (const auto& bad : refused)
        EXPECT_THROW(a.DeleteAt(bad.Index, bad.Count), VObj::CInternalError)
            << bad.Index << "," << bad.Count;
    EXPECT_EQ(a.GetCount(), count);
    EXPECT_TRUE(deleted.empty());

    a.DeleteAt(count, 0);
    a.DeleteAt(1, 2);
    // The range is deleted from its end, so 2 goes before 1.
    EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
    ASSERT_EQ(a.GetCount(), 3);
    // Ownership passes to the caller, so element 3 is not logged, and slots 0 and null remain.
    std::unique_ptr<CCounted> kept = a.Detach(1);
    EXPECT_TRUE(deleted.size() == 2 && kept);
    a.DeleteAt(0, 2); // a null slot is passed over
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
}

// The sort is not stable, so callers who need the insertion order of equal keys must compare it
// themselves. For the four items below, selection fills the last place first: id 2 goes there,
// then id 0 in front of it, which leaves 3, 1, 0, 2.
TEST(QuickSort, EqualKeys_FollowTheFixedOrder) {
    // Nine equal keys: one partition, then two runs of four by selection.
    std::vector<CTagged> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({7, i});
    EXPECT_EQ(SortedIds(nine), (std::vector<int>{5, 8, 7, 6, 4, 0, 3, 2, 1}));

    // Eight or fewer: selection only, a tie goes to the one nearest the end.
    EXPECT_EQ(SortedIds({{1, 0}, {0, 1}, {1, 2}, {0, 3}}), (std::vector<int>{3, 1, 0, 2}));
    // With all keys equal, the tie goes to the element already in the last open place, so nothing
    // moves.
    std::vector<CTagged> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back({7, i});
    EXPECT_EQ(SortedIds(eight), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(QuickSort, Inputs_EndSorted) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(17);
    std::vector<std::vector<int>> inputs = {{}, {1}, {2, 1}, {3, 3, 1, 3, 2, 1, 3, 3, 3, 1, 2}};
    // Nine is the first length that is partitioned instead of sorted by selection alone.
    for (int n : {9, 10, 33, 1000, 20000}) {
        std::vector<int> ascending(n), descending(n), few(n), any(n);
        for (int i = 0; i < n; ++i) {
            ascending[i] = i;
            descending[i] = n - i;
            few[i] = static_cast<int>(random() % 3);
            any[i] = static_cast<int>(random());
        }
        inputs.insert(inputs.end(), {ascending, descending, few, any});
    }
    for (std::vector<int>& input : inputs) {
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        VObj::QuickSort(input.data(), static_cast<int>(input.size()));
        EXPECT_EQ(input, expected) << "size " << input.size();
    }
}

TEST(QuickSort, InconsistentComparison_CursorsStayInRun) {
    // Each run lives in a vector of its exact size, so a cursor that left it
    // would be caught by the sanitizer build.
    for (int answer : {-1, 1, 0}) {
        std::vector<int> items(40);
        for (int i = 0; i < 40; ++i)
            items[i] = i;
        VObj::QuickSort(items.data(), 40, [answer](int, int) { return answer; });
        // The order left by such a comparison means nothing. Sorting again shows only that the 40
        // values are all still there, none lost or doubled.
        std::sort(items.begin(), items.end());
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(items[i], i);
    }
}

TEST(FastArray, InnerRoomThenGrowthByHalfAtLeastTwo) {
    VObj::CFastArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 2);
    // Two elements fit inside the array itself; after that each step adds half but at least 2: 4,
    // 6, 9, 13, 19.
    EXPECT_EQ(CapacitiesWhileAdding(a, 14), (std::vector<int>{2, 4, 6, 9, 13, 19}));
    a.InsertAt(-1, 0);
    // After the insertion the array starts -1, 0, 1, 2, 3, 4, so this removes 2 and 3 and brings 4
    // to index 3.
    a.DeleteAt(3, 2);
    EXPECT_EQ(a[0], -1);
    EXPECT_EQ(a[3], 4);
    EXPECT_EQ(a.Find(13), a.GetCount() - 1);
    VObj::CFastArray<int> copy = a;
    EXPECT_EQ(copy.GetCount(), a.GetCount());
    EXPECT_EQ(copy[3], 4);
    a.FreeBuffer();
    // Without a heap buffer the capacity falls back to the inner room, not to 0.
    EXPECT_EQ(a.GetCapacity(), 2);
    EXPECT_TRUE(a.IsEmpty());
    a.SetSize(2);
    EXPECT_EQ(a[1], 0);
}
