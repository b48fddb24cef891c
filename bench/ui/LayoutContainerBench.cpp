// Laying out a 50-element container: a column of rows, each attached to the container's sides and to the
// row above, with margins, fixed heights and free widths.
//  - BM_LayoutContainer50: applying the layout (constraints built from the nodes, solved, rectangles read
//    back); reference BM_BareSolver50: the same constraints written directly against the solver.
//  - BM_LayoutDocument50: re-applying the document (elements kept, anchors rebuilt) and laying out.
#include <benchmark/benchmark.h>

#include <vector>

#include "layout/Solver.h"
#include "ui/LayoutContainer.h"

namespace {

constexpr int kElements = 50;

ql::LayoutDocument column() {
    ql::LayoutDocument d;
    const int32_t self = ql::layoutNameId(ql::layoutSelfName());
    for (int i = 1; i <= kElements; ++i) {
        d.elements.push_back({i, 3, ql::LayoutNode::kFree, 12.0f, -2.0f, {2.0f, 8.0f}});
        d.constraints.push_back({i, 3, self, 3, 0});
        d.constraints.push_back({i, 1, self, 1, 0});
        d.constraints.push_back({i, 0, i == 1 ? self : i - 1, static_cast<uint8_t>(i == 1 ? 0 : 2), 0});
    }
    return d;
}

void BM_LayoutContainer50(benchmark::State& state) {
    ql::LayoutContainer container("screen");
    container.node().setSizeRule(1024, 768, ql::LayoutNode::kNoAspect);
    container.applyDocument(column());
    for (auto _ : state) {
        container.layout();
        benchmark::DoNotOptimize(container.findElement(kElements)->rect.y);
    }
}
BENCHMARK(BM_LayoutContainer50);

void BM_LayoutDocument50(benchmark::State& state) {
    ql::LayoutContainer container("screen");
    container.node().setSizeRule(1024, 768, ql::LayoutNode::kNoAspect);
    const ql::LayoutDocument d = column();
    for (auto _ : state) {
        container.applyDocument(d);
        container.layout();
        benchmark::DoNotOptimize(container.findElement(kElements)->rect.y);
    }
}
BENCHMARK(BM_LayoutDocument50);

void BM_BareSolver50(benchmark::State& state) {
    using ql::Expression;
    for (auto _ : state) {
        ql::Solver solver;
        ql::Variable ct, cr, cb, cl;
        solver.addConstraint(Expression(ct) == Expression(0.0));
        solver.addConstraint(Expression(cl) == Expression(0.0));
        solver.addConstraint(Expression(cr) - Expression(cl) == Expression(1024.0));
        solver.addConstraint(Expression(cb) - Expression(ct) == Expression(768.0));
        ql::Variable above = ct;
        bool first = true;
        for (int i = 0; i < kElements; ++i) {
            ql::Variable t, r, b, l;
            solver.addConstraint(Expression(r) - Expression(l) >= Expression(0.0));
            solver.addConstraint((Expression(l) - Expression(cl)) - Expression(8.0) == (Expression(cr) - Expression(r)) - Expression(8.0));
            solver.addConstraint(Expression(l) - Expression(cl) == Expression(8.0));
            solver.addConstraint(Expression(cr) - Expression(r) == Expression(8.0));
            solver.addConstraint(Expression(b) - Expression(t) == Expression(12.0));
            solver.addConstraint(Expression(t) - Expression(first ? ct : above) == Expression(2.0));
            above = b;
            first = false;
        }
        solver.updateVariables();
        benchmark::DoNotOptimize(above.value());
    }
}
BENCHMARK(BM_BareSolver50);

} // namespace
