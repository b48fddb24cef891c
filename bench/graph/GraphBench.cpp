// Data-flow graphs: one evaluation pass of a 1,000-node value graph (with the heap allocations a pass
// makes, which should be none) against the same arithmetic over plain arrays; and the graph's
// topological sort against a plain Kahn's algorithm over the same links.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "graph/NodeGraph.h"
#include "graph/ValueNodes.h"

namespace {
std::atomic<long> gAllocations{0};
} // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The counting operator new takes its blocks from malloc, so free is the matching release (GCC cannot see
// through the replaced operator new and reports a mismatch).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace ql {
namespace {

constexpr int kNodes = 1000;

// A constant feeding a binary tree of math nodes: node i takes its input a from node (i - 1) / 2.
struct TreeGraph {
    std::shared_ptr<NodeGraph> graph = NodeGraph::create();
    std::shared_ptr<FloatConstantNode> source;
    std::vector<std::shared_ptr<MathOpNode>> math;

    TreeGraph() {
        graph->addLibrary(valueNodeLibrary());
        source = std::static_pointer_cast<FloatConstantNode>(graph->createNode(FloatConstantNode::kTypeName));
        graph->addNode(source);
        for (int i = 0; i < kNodes - 1; ++i) {
            auto node = std::static_pointer_cast<MathOpNode>(graph->createNode(MathOpNode::kTypeName));
            node->b = 1.0f;
            node->op = MathOpNode::kAdd;
            graph->addNode(node);
            ReflectedObject& from = i == 0 ? static_cast<ReflectedObject&>(*source) : *math[static_cast<size_t>((i - 1) / 2)];
            graph->link(*from.outputs().front(), *node->findInput("a"));
            math.push_back(node);
        }
    }
};

void BM_GraphEvaluationPass(benchmark::State& state) {
    TreeGraph tree;
    tree.graph->evaluate();
    float v = 0.0f;
    long allocations = 0;
    for (auto _ : state) {
        tree.source->value = (v += 1.0f); // every node sees a change
        const long before = gAllocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(tree.graph->evaluate());
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GraphEvaluationPass);

// Reference: the same additions over arrays in a precomputed order.
void BM_ReferencePlainArrays(benchmark::State& state) {
    std::vector<float> values(kNodes, 0.0f);
    std::vector<int> parent(kNodes, 0);
    for (int i = 1; i < kNodes; ++i) parent[static_cast<size_t>(i)] = i == 1 ? 0 : (i - 2) / 2 + 1;
    float v = 0.0f;
    for (auto _ : state) {
        values[0] = (v += 1.0f);
        for (int i = 1; i < kNodes; ++i) values[static_cast<size_t>(i)] = values[static_cast<size_t>(parent[static_cast<size_t>(i)])] + 1.0f;
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_ReferencePlainArrays);

void BM_GraphTopologicalSort(benchmark::State& state) {
    TreeGraph tree;
    for (auto _ : state) {
        tree.graph->markOrderStale();
        benchmark::DoNotOptimize(tree.graph->evaluationOrder().data());
    }
}
BENCHMARK(BM_GraphTopologicalSort);

// Reference: plain Kahn's algorithm over the same links (port ids mapped to node indices first, as the
// graph has to do too).
void BM_ReferencePlainKahn(benchmark::State& state) {
    TreeGraph tree;
    const auto links = tree.graph->collectLinks();
    const auto& nodes = tree.graph->nodes();
    for (auto _ : state) {
        std::unordered_map<int32_t, int> index;
        for (size_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i]->idBase(), static_cast<int>(i));
        std::vector<std::vector<int>> out(nodes.size());
        std::vector<int> indegree(nodes.size(), 0);
        for (const auto& [from, to] : links) {
            const int a = index[from & ~0xFF];
            const int b = index[to & ~0xFF];
            out[static_cast<size_t>(a)].push_back(b);
            ++indegree[static_cast<size_t>(b)];
        }
        std::deque<int> ready;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (indegree[i] == 0) ready.push_back(static_cast<int>(i));
        std::vector<int> order;
        order.reserve(nodes.size());
        while (!ready.empty()) {
            const int n = ready.front();
            ready.pop_front();
            order.push_back(n);
            for (int d : out[static_cast<size_t>(n)])
                if (--indegree[static_cast<size_t>(d)] == 0) ready.push_back(d);
        }
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_ReferencePlainKahn);

} // namespace
} // namespace ql
