// Constraint solver costs on a 50-element layout (10 rows of 5 boxes in a resizable window):
//   - BM_Solve50Elements: adding every constraint to a fresh solver and reading the solution;
//   - BM_IncrementalResize: one suggested window width, re-solved incrementally (dual simplex), and the
//     solution read; its reference is BM_FullResolveResize, the same width change solved from scratch;
//   - BM_IncrementalDrag: a window edge dragged a pixel at a time (the usual edit), same reference.
//
//   cmake --build build/release --target layout_bench && build/release/bench/layout_bench

#include <benchmark/benchmark.h>

#include <vector>

#include "layout/Solver.h"

namespace {

using namespace ql;

constexpr int kRows = 10;
constexpr int kColumns = 5;

struct Element {
    Variable left, top, width, height;
};

struct Layout {
    Variable windowWidth{"windowWidth"};
    std::vector<Element> elements = std::vector<Element>(kRows * kColumns);

    // The boxes of a row share the window width with 8-wide gaps and margins; each is at least 20 wide,
    // prefers 120 (medium) and equal widths within its row (weak); rows are 30 high with 4-wide gaps.
    void addTo(Solver& solver) const {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const Element& e = elements[row * kColumns + column];
                solver.addConstraint(e.width >= Expression(20.0));
                solver.addConstraint((e.width == Expression(120.0)) | Strength::medium());
                solver.addConstraint(e.height == Expression(30.0));
                if (row == 0)
                    solver.addConstraint(e.top == Expression(8.0));
                else
                    solver.addConstraint(e.top == elements[(row - 1) * kColumns + column].top + 34.0);
                if (column == 0) {
                    solver.addConstraint(e.left == Expression(8.0));
                } else {
                    const Element& before = elements[row * kColumns + column - 1];
                    solver.addConstraint(e.left == before.left + before.width + 8.0);
                    solver.addConstraint((e.width == Expression(before.width)) | Strength::weak());
                }
                if (column == kColumns - 1)
                    solver.addConstraint(e.left + e.width + 8.0 <= Expression(windowWidth));
            }
        }
        solver.addConstraint(windowWidth >= Expression(0.0));
    }
};

void BM_Solve50Elements(benchmark::State& state) {
    Layout layout;
    for (auto _ : state) {
        Solver solver;
        layout.addTo(solver);
        solver.addConstraint((layout.windowWidth == Expression(640.0)) | Strength::strong());
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.elements.back().width.value());
        state.counters["pivots"] = static_cast<double>(solver.pivotCount());
    }
}
BENCHMARK(BM_Solve50Elements)->Unit(benchmark::kMicrosecond);

const double kWidths[] = {640.0, 400.0, 1024.0, 300.0, 800.0};

void BM_IncrementalResize(benchmark::State& state) {
    Layout layout;
    Solver solver;
    layout.addTo(solver);
    solver.addEditVariable(layout.windowWidth, Strength::strong());
    size_t step = 0;
    const uint64_t pivotsBefore = solver.pivotCount();
    for (auto _ : state) {
        solver.suggestValue(layout.windowWidth, kWidths[step++ % std::size(kWidths)]);
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.elements.back().width.value());
    }
    state.counters["pivots"] = benchmark::Counter(static_cast<double>(solver.pivotCount() - pivotsBefore),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IncrementalResize)->Unit(benchmark::kMicrosecond);

void BM_IncrementalDrag(benchmark::State& state) {
    Layout layout;
    Solver solver;
    layout.addTo(solver);
    solver.addEditVariable(layout.windowWidth, Strength::strong());
    int step = 0;
    for (auto _ : state) {
        solver.suggestValue(layout.windowWidth, 600.0 + (step++ % 40));
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.elements.back().width.value());
    }
}
BENCHMARK(BM_IncrementalDrag)->Unit(benchmark::kMicrosecond);

void BM_FullResolveResize(benchmark::State& state) {
    Layout layout;
    size_t step = 0;
    for (auto _ : state) {
        Solver solver;
        layout.addTo(solver);
        solver.addConstraint((layout.windowWidth == Expression(kWidths[step++ % std::size(kWidths)])) |
                             Strength::strong());
        solver.updateVariables();
        benchmark::DoNotOptimize(layout.elements.back().width.value());
    }
}
BENCHMARK(BM_FullResolveResize)->Unit(benchmark::kMicrosecond);

} // namespace
