// One frame of the render graph with 1,000 empty passes (started and waited for, four workers) against
// calling the same 1,000 empty bodies in a plain loop on one thread; and the graph's block allocator
// against malloc for 64-byte blocks on four threads. Heap allocations per steady frame are counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "render/graph/PassBuilder.h"
#include "render/graph/RenderGraph.h"
#include "render/graph/SkinningPass.h"

#if defined(__GNUC__) && !defined(__clang__)
// The counting operator new below pairs with these deletes; gcc cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Three pairs of benchmarks, each a piece of the render graph beside a plain reference: frame
// scheduling beside a loop, block allocation beside malloc, and skinning on workers beside
// skinning on one thread. The graph frame and skinning cases build their passes once, then start
// and wait for a frame in each iteration, so setup stays out of the timing. This counter is fed by
// the replaced global operator new, which serves the whole program and every thread in it.
std::atomic<long> gHeapAllocations{0};
}

// A request for zero bytes becomes one byte, because malloc(0) may return null and that would be
// thrown here as bad_alloc. Direct std::malloc calls bypass the count. Relaxed order is enough for
// a plain tally that guards no other data.
void* operator new(std::size_t size) {
    gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must be replaced too, so that memory from the malloc above goes back through free
// whichever form the compiler calls.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ql {
namespace {

constexpr int kPasses = 1000;

void BM_GraphFrameOf1000EmptyPasses(benchmark::State& state) {
    RenderGraph graph(4, "bench-graph");
    for (int i = 0; i < kPasses; ++i) {
        // DoNotOptimize keeps the otherwise empty body from being removed, here and in the
        // reference loop.
        PassBuilder builder(graph, makeCallbackPass<int>({}, [](int& value) { benchmark::DoNotOptimize(value); }));
        builder.commit();
    }
    // Warm frames fill the block caches.
    for (int i = 0; i < 3; ++i) {
        graph.runFrame();
        graph.waitForFrame(std::chrono::seconds(5));
    }
    // Read after the passes are built and the warm frames have run, so their allocations stay out
    // of the per-frame figure.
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
// Wall time is the measure because the passes run on the graph's workers, whose CPU time the
// benchmark thread's own clock would miss.
BENCHMARK(BM_GraphFrameOf1000EmptyPasses)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Reference1000EmptyBodiesInALoop(benchmark::State& state) {
    // The bodies are called through std::function, so the reference still pays one indirect call
    // for each.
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
    // A function-local static is initialised once even when the four benchmark threads arrive
    // together, and they all then use the same graph's allocator.
    static RenderGraph graph(1, "bench-alloc");
    return &graph;
}

void BM_GraphBlocks64Bytes(benchmark::State& state) {
    RenderGraph* graph = sharedGraph();
    void* held[16];
    for (auto _ : state) {
        // All sixteen blocks are held before the first is freed, so one block cannot simply be
        // handed out again and again; four threads can hold 64 at once.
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

// 100 instances of a model with 64 joints in a chain and 4 parts of 256 vertices, each bound to 4 joints.
std::vector<ModelInstance> skinnedCrowd() {
    ModelInstance model;
    Skin skin;
    for (int j = 0; j < 64; ++j) {
        Matrix4 world = Matrix4::rotationDegrees({0, 0, 1}, static_cast<float>(j));
        world.m[12] = static_cast<float>(j) * 0.1f;
        model.nodeWorldMatrices.push_back(world);
        skin.jointNodes.push_back(j);
        Matrix4 inverseBind;
        inverseBind.m[13] = -static_cast<float>(j) * 0.1f;
        skin.inverseBindMatrices.push_back(inverseBind);
    }
    model.skins.push_back(skin);
    for (int p = 0; p < 4; ++p) {
        MeshPart part;
        for (int v = 0; v < 256; ++v) {
            const float f = static_cast<float>(v);
            part.positions.push_back({f * 0.01f, f * 0.02f, static_cast<float>(p)});
            part.normals.push_back({0, 0, 1});
            // The modulus keeps the first joint at 60 or below, so j + 3 never passes 63, the last
            // of the 64 joints. Vertex 60 of part 0 gets joints 60 to 63; vertex 255 of part 3
            // gives 303 % 61 = 59, so joints 59 to 62.
            const uint16_t j = static_cast<uint16_t>((v + p * 16) % 61);
            part.joints.push_back({{j, static_cast<uint16_t>(j + 1), static_cast<uint16_t>(j + 2),
                                    static_cast<uint16_t>(j + 3)}});
            // The four weights add up to 1, so the blend does not scale the vertex.
            part.weights.push_back({{0.4f, 0.3f, 0.2f, 0.1f}});
        }
        model.parts.push_back(part);
    }
    // Each of the 100 instances is a full copy with its own vertices: 100 * 4 * 256 = 102,400 to
    // skin per frame.
    return std::vector<ModelInstance>(100, model);
}

void BM_SkinningPass100x64Joints(benchmark::State& state) {
    const std::vector<ModelInstance> crowd = skinnedCrowd();
    RenderGraph graph(static_cast<int>(state.range(0)), "bench-skin");
    auto* list = static_cast<ModelListResource*>(graph.addResource(std::make_unique<ModelListResource>()));
    for (const ModelInstance& model : crowd) {
        // The list stores pointers into crowd, which must therefore neither grow nor die while the
        // graph uses it; crowd is declared before the graph and so is destroyed after it.
        list->instances.push_back(&model);
    }
    SkinningPass::add(graph, graph.importResource(list));
    long helped = 0;
    for (auto _ : state) {
        graph.runFrame();
        graph.waitForFrame(std::chrono::seconds(5));
        // This walk over the events lies inside the timed loop, so its cost is part of the
        // reported time. Each comparison adds 0 or 1.
        graph.forEachEvent([&helped](const PassTimingEvent& event) { helped += event.kind == PassTimingEvent::kHelped; });
    }
    state.counters["helping_bursts_per_frame"] =
        static_cast<double>(helped) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_SkinningPass100x64Joints)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReferenceSkinningOnOneThread(benchmark::State& state) {
    const std::vector<ModelInstance> crowd = skinnedCrowd();
    std::vector<Matrix4> joints(64);
    std::vector<Matrix4> normals(64);
    std::vector<uint8_t> out;
    for (const ModelInstance& model : crowd) {
        for (const MeshPart& part : model.parts) {
            // The output gets its full size before timing, so the loop below never reallocates.
            out.resize(out.size() + skinnedPartBytes(part));
        }
    }
    for (auto _ : state) {
        size_t offset = 0;
        for (const ModelInstance& model : crowd) {
            const Skin& skin = model.skins[0];
            for (size_t j = 0; j < 64; ++j) {
                joints[j] = model.nodeWorldMatrix(skin.jointNodes[j]);
                joints[j].multiply(skin.inverseBindMatrices[j]);
                // Normals take the inverse transpose of the finished joint matrix, which keeps
                // them perpendicular to the surface under uneven scaling; the copy must follow the
                // multiply.
                normals[j] = joints[j];
                invertMatrix4(normals[j]);
                transposeMatrix4(normals[j]);
            }
            const SkinPalette palette{joints.data(), normals.data()};
            for (const MeshPart& part : model.parts) {
                skinMeshPart(part, &palette, 1, 64, out.data() + offset);
                // The offset advances by the same sizes, in the same order, as the sizing loop, so
                // it ends exactly at out.size() and each iteration overwrites the same bytes.
                offset += skinnedPartBytes(part);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReferenceSkinningOnOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace ql
