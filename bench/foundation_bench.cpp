// Foundation containers: the hash set and map with their prime-sized slot
// index, filled the way the station fills them (ids in order, names).
#include "foundation/HashTable.h"
#include "foundation/Map.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures filling and probing the hash set with int and string keys, and the map with int keys,
// at several sizes. The insert runs build a new container in every pass, so its growth and
// destruction are part of the time, while the lookup runs fill one container before the loop and
// only probe it. This helper makes the distinct string keys, also ahead of the loop, so formatting
// them is not timed. Results pass through DoNotOptimize, which keeps the compiler from dropping
// the work.
std::vector<VObj::CUnicodeString> Names(int count) {
    std::vector<VObj::CUnicodeString> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(u"Document " + VObj::UnicodeStr(i));
    return names;
}

void IntSet_Insert(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VObj::CHashTable<int> set;
        for (int i = 0; i < count; ++i)
            set.Set(i);
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void IntSet_Lookup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    VObj::CHashTable<int> set;
    for (int i = 0; i < count; ++i)
        set.Set(i);
    for (auto _ : state) {
        int found = 0;
        // Stepping by two up to twice the count makes exactly count probes, half of them misses:
        // for 1000, the keys 0 to 998 are found and 1000 to 1998 are not.
        for (int i = 0; i < 2 * count; i += 2)
            found += set.Has(i) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StringSet_Insert(benchmark::State& state) {
    const std::vector<VObj::CUnicodeString> names = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VObj::CHashTable<VObj::CUnicodeString> set;
        for (const VObj::CUnicodeString& name : names)
            set.Set(name);
        benchmark::DoNotOptimize(set.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StringSet_Lookup(benchmark::State& state) {
    const std::vector<VObj::CUnicodeString> names = Names(static_cast<int>(state.range(0)));
    VObj::CHashTable<VObj::CUnicodeString> set;
    for (const VObj::CUnicodeString& name : names)
        set.Set(name);
    for (auto _ : state) {
        int found = 0;
        // Unlike the int lookup, every probe here is a hit, so found ends equal to the number of
        // names.
        for (const VObj::CUnicodeString& name : names)
            found += set.Has(name) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void IntMap_AddAndLookup(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VObj::CMap<int, int> counts;
        for (int i = 0; i < count; ++i)
            counts.Add(i, 1);
        int value = 0, sum = 0;
        for (int i = 0; i < count; ++i)
            sum += counts.Lookup(i, value) ? value : 0;
        benchmark::DoNotOptimize(sum);
    }
    // One item stands for an add and a lookup together, since each pass does count of both.
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(IntSet_Insert)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(IntSet_Lookup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(StringSet_Insert)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(StringSet_Lookup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(IntMap_AddAndLookup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
