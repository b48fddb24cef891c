// Integer expressions and exact multiply-divide against native code doing the same job in the same run:
// an IntExpression evaluated on its value stack against a lambda computing the same expression, and
// mulDiv (32-bit intermediates only) against (int64)a * b / c. Grid flood fill against a plain
// breadth-first fill of the same region.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "core/MulDiv.h"
#include "core/String.h"
#include "json/ExpressionContext.h"
#include "json/IntExpression.h"
#include "reflection/IntGrid.h"

namespace {

// x and y as functions without arguments; the benchmark changes them between evaluations.
class BenchContext : public ql::ExpressionContext {
public:
    // Gives x the id 1 and y the id 2, which call() tells apart, and -1 for other names. Only
    // range[0] is written, and only for a known name.
    int lookup(const ql::String& name, int range[2]) override {
        if (name == "x" || name == "y") {
            range[0] = 0;
            return name == "x" ? 1 : 2;
        }
        return -1;
    }
    // Reads the members at the time of the call, so one compiled expression sees each new x and y.
    // Every id but 1 yields y, which relies on lookup() handing out only 1 and 2.
    int call(int functionId, ql::Array<int>& /*stack*/, int /*base*/, int /*argc*/) override {
        return functionId == 1 ? x : y;
    }
    int x = 0;
    int y = 0;
};

constexpr const char kExpressionText[] = "(x * 3 + y / 2 - min(x, y)) % 1000 > 10 && y != 0 || abs(x - y) < 5";

// Has to compute the same expression as kExpressionText, or the two rows stop being comparable.
// With x = 1 and y = 7, left is 3 + 3 - 1 = 5 and the difference 6, so the result is 0.
int nativeExpression(int x, int y) {
    const int left = (x * 3 + y / 2 - (x < y ? x : y)) % 1000;
    const int difference = x - y < 0 ? -(x - y) : x - y;
    return ((left > 10) && (y != 0)) || (difference < 5);
}

void BM_IntExpression_Evaluate(benchmark::State& state) {
    BenchContext context;
    ql::IntExpression expression;
    if (!expression.compile(ql::String(kExpressionText), &context, false, true)) {
        state.SkipWithError("compile failed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // The masks wrap the inputs: i = 100 gives x = 100 and y = 700 - 512 = 188.
        context.x = i & 1023;
        context.y = (i * 7) & 511;
        benchmark::DoNotOptimize(expression.evaluate(&context));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntExpression_Evaluate);

void BM_NativeLambda_Evaluate(benchmark::State& state) {
    int x = 0;
    int y = 0;
    const auto evaluate = [&x, &y] { return nativeExpression(x, y); };
    int i = 0;
    for (auto _ : state) {
        x = i & 1023;
        y = (i * 7) & 511;
        // Keeps the compiler from carrying the known values of x and y into the inlined
        // expression.
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(evaluate());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeLambda_Evaluate);

void BM_IntExpression_Compile(benchmark::State& state) {
    BenchContext context;
    ql::IntExpression expression;
    const ql::String text(kExpressionText);
    for (auto _ : state) {
        benchmark::DoNotOptimize(expression.compile(text, &context, false, true));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntExpression_Compile);

struct MulDivInput {
    int32_t a, b, c;
};

const std::vector<MulDivInput>& mulDivInputs() {
    static std::vector<MulDivInput> inputs;
    if (inputs.empty()) {
        // The xorshift state must not be 0, since it would then stay 0. A fixed seed gives both
        // multiply-divide rows the same triples in each run.
        uint32_t x = 2463534242u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        // Products that overflow 32 bits with quotients that fit: the case mulDiv exists for.
        for (int i = 0; i < 4096; ++i) {
            const int32_t a = static_cast<int32_t>(next() % 200000) - 100000;
            const int32_t b = static_cast<int32_t>(next() % 200000) - 100000;
            // The magnitude of c lies between 100000 and 2099999, so it is never zero, and the
            // sign is drawn afterwards. The largest product, 100000 * 100000 = 10^10, divided by
            // the smallest c still gives only 100000.
            int32_t c = static_cast<int32_t>(next() % 2000000) + 100000;
            if (next() & 1) {
                c = -c;
            }
            inputs.push_back({a, b, c});
        }
    }
    return inputs;
}

void BM_MulDiv(benchmark::State& state) {
    const auto& inputs = mulDivInputs();
    for (auto _ : state) {
        for (const MulDivInput& in : inputs) {
            benchmark::DoNotOptimize(ql::mulDiv(in.a, in.b, in.c));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_MulDiv);

void BM_Int64MulDiv(benchmark::State& state) {
    const auto& inputs = mulDivInputs();
    for (auto _ : state) {
        for (const MulDivInput& in : inputs) {
            // One operand is widened before the multiplication; widening the product would come
            // after the 32-bit overflow.
            benchmark::DoNotOptimize(static_cast<int32_t>(static_cast<int64_t>(in.a) * in.b / in.c));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_Int64MulDiv);

// A 512 × 512 grid with a wall every eighth column (gaps alternating at top and bottom).
ql::IntGrid makeMaze() {
    const int size = 512;
    ql::IntGrid grid(size, size, 0);
    for (int x = 7; x < size; x += 8) {
        // The wall at x = 7 is open at y = 511, the one at x = 15 at y = 0, so a fill from the
        // corner must run the full height of each corridor.
        const int gap = (x / 8) % 2 == 0 ? size - 1 : 0;
        for (int y = 0; y < size; ++y) {
            if (y != gap) {
                grid.set(x, y, 1);
            }
        }
    }
    return grid;
}

void BM_IntGrid_FloodFill(benchmark::State& state) {
    const ql::IntGrid maze = makeMaze();
    ql::IntGrid grid;
    int value = 2;
    for (auto _ : state) {
        state.PauseTiming();
        // The fill changes the grid, so each iteration starts from a fresh copy of the maze, made
        // while the timer is paused.
        grid = maze;
        state.ResumeTiming();
        grid.floodFill(0, 0, value, 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * maze.width() * maze.height());
}
BENCHMARK(BM_IntGrid_FloodFill);

void BM_BreadthFirstFill(benchmark::State& state) {
    const ql::IntGrid maze = makeMaze();
    const int width = maze.width();
    const int height = maze.height();
    std::vector<int32_t> cells;
    std::vector<int> queue;
    for (auto _ : state) {
        state.PauseTiming();
        cells.assign(maze.cells().begin(), maze.cells().end());
        state.ResumeTiming();
        queue.clear();
        queue.push_back(0);
        // Cells are marked when queued, not when taken out, so each enters the queue at most once.
        cells[0] |= 2;
        for (size_t head = 0; head < queue.size(); ++head) {
            const int index = queue[head];
            const int x = index % width;
            const int y = index / width;
            // A neighbour outside the grid becomes -1. Index 512 is x = 0, y = 1: left is -1,
            // right 513, up 0 and down 1024.
            const int neighbours[4] = {x > 0 ? index - 1 : -1, x < width - 1 ? index + 1 : -1,
                                       y > 0 ? index - width : -1, y < height - 1 ? index + width : -1};
            for (int n : neighbours) {
                // Bit 1 marks a wall and bit 2 a filled cell; either one stops the fill here.
                if (n >= 0 && (cells[n] & 3) == 0) {
                    cells[n] |= 2;
                    queue.push_back(n);
                }
            }
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_BreadthFirstFill);

} // namespace
