// Sorting a draw list of 10k items by the state order (key, then tie-breaker) against std::sort of the
// same bare 64-bit keys, both from the same shuffled order each iteration.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "render/DrawList.h"

namespace {

// Times the renderer's draw item sort beside std::sort on plain integers. Both take their input
// from one seeded generator, and each iteration refills its working vector with the clock stopped,
// so only sorting is measured.
constexpr size_t kSortBenchItems = 10000;

std::vector<ql::DrawItem> sortBenchItems() {
    // The fixed seed gives the same items in every run and in both benchmarks.
    std::mt19937_64 random(7);
    std::vector<ql::DrawItem> items(kSortBenchItems);
    for (ql::DrawItem& item : items) {
        // With 64 values over 10000 items, about 156 items share each key, so the tie-breaker is
        // used often.
        item.sortKey = static_cast<int64_t>(random() % 64) << 8; // 64 materials
        item.sortKey2 = static_cast<int64_t>(random() % 4096);
    }
    return items;
}

void BM_DrawListSortByState(benchmark::State& state) {
    const std::vector<ql::DrawItem> source = sortBenchItems();
    std::vector<ql::DrawItem> items;
    for (auto _ : state) {
        state.PauseTiming();
        // The sort works in place; without this copy, later iterations would get sorted input.
        items = source;
        state.ResumeTiming();
        ql::sortDrawItems(items, ql::kSortByState);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSortBenchItems));
}
BENCHMARK(BM_DrawListSortByState);

void BM_StdSortOfBareKeys(benchmark::State& state) {
    const std::vector<ql::DrawItem> source = sortBenchItems();
    std::vector<uint64_t> keys;
    for (auto _ : state) {
        state.PauseTiming();
        keys.clear();
        for (const ql::DrawItem& item : source) keys.push_back(static_cast<uint64_t>(item.sortKey | item.sortKey2));
        state.ResumeTiming();
        // Only 8-byte words move here, never whole draw items.
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSortBenchItems));
}
BENCHMARK(BM_StdSortOfBareKeys);

} // namespace
