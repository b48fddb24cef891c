// One frame of the render graph with 1,000 empty passes (started and waited for, four workers) against
// calling the same 1,000 empty bodies in a plain loop on one thread; and the graph's block allocator
// against malloc for 64-byte blocks on four threads. Heap allocations per steady frame are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "render/graph/PassBuilder.h"
#include "render/graph/RenderGraph.h"

#if defined(__GNUC__) && !defined(__clang__)
// The counting operator new below pairs with these deletes; gcc cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> gHeapAllocations{0};
}

void* operator new(std::size_t size) {
    gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ql {
namespace {

constexpr int kPasses = 1000;

void BM_GraphFrameOf1000EmptyPasses(benchmark::State& state) {
    RenderGraph graph(4, "bench-graph");
    for (int i = 0; i < kPasses; ++i) {
        PassBuilder builder(graph, makeCallbackPass<int>({}, [](int& value) { benchmark::DoNotOptimize(value); }));
        builder.commit();
    }
    // Warm frames fill the block caches.
    for (int i = 0; i < 3; ++i) {
        graph.runFrame();
        graph.waitForFrame(std::chrono::seconds(5));
    }
    const long before = gHeapAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        graph.runFrame();
        graph.waitForFrame(std::chrono::seconds(5));
        ++frames;
    }
    state.counters["heap_allocs_per_frame"] =
        frames > 0 ? static_cast<double>(gHeapAllocations.load() - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_GraphFrameOf1000EmptyPasses)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Reference1000EmptyBodiesInALoop(benchmark::State& state) {
    std::vector<std::function<void(int&)>> bodies(kPasses, [](int& value) { benchmark::DoNotOptimize(value); });
    int value = 0;
    for (auto _ : state) {
        for (auto& body : bodies) {
            body(value);
        }
    }
}
BENCHMARK(BM_Reference1000EmptyBodiesInALoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

RenderGraph* sharedGraph() {
    static RenderGraph graph(1, "bench-alloc");
    return &graph;
}

void BM_GraphBlocks64Bytes(benchmark::State& state) {
    RenderGraph* graph = sharedGraph();
    void* held[16];
    for (auto _ : state) {
        for (auto& block : held) {
            block = graph->allocBlock(64);
            benchmark::DoNotOptimize(block);
        }
        for (auto* block : held) {
            graph->freeBlock(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_GraphBlocks64Bytes)->Threads(4)->UseRealTime();

void BM_ReferenceMalloc64Bytes(benchmark::State& state) {
    void* held[16];
    for (auto _ : state) {
        for (auto& block : held) {
            block = std::malloc(64);
            benchmark::DoNotOptimize(block);
        }
        for (auto* block : held) {
            std::free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ReferenceMalloc64Bytes)->Threads(4)->UseRealTime();

} // namespace
} // namespace ql
