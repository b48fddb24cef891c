// The map editor's costs per edit, each against a reference measured in the same run:
//   - placeTile followed by afterEdit (bad-cell marking and recount) on 60 x 60 and 21 x 37 maps, against
//     one plain read of every cell's kind; the counter `goal_share` is the edit's share of 1 ms;
//   - checkAndRepairMapText on a 21 x 37 text that needs two repairs, against copying and scanning the
//     same text once; `goal_share` as above.
//
//   cmake --build build/release --target tilemap_bench && build/release/bench/tilemap_bench

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/TileKind.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapEditController.h"

namespace {

using namespace ql;

TileKindSet benchKinds() {
    TileKindSet kinds;
    kinds.add(TileKind{});
    for (int s : {'#', 'K'}) {
        TileKind wall;
        wall.symbol = s;
        wall.blocksMovement = wall.blocksLines = true;
        kinds.add(wall);
    }
    for (int s : {'1', '2', 'c', 'd', 'g', 'W', 'b'}) {
        TileKind kind;
        kind.symbol = s;
        kinds.add(kind);
    }
    return kinds;
}

// Walls in 2 x 2 blocks every five cells, team tiles in the corners.
std::vector<std::string> benchRows(int w, int h) {
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (int r = 2; r + 1 < h - 1; r += 5) {
        for (int c = 2; c + 1 < w - 1; c += 5) {
            rows[r][c] = rows[r][c + 1] = rows[r + 1][c] = rows[r + 1][c + 1] = '#';
        }
    }
    rows[0].replace(0, 3, "111");
    rows[static_cast<size_t>(h - 1)].replace(static_cast<size_t>(w - 3), 3, "222");
    return rows;
}

std::string benchText(const std::vector<std::string>& rows) {
    std::string text = "0\n" + std::to_string(rows[0].size()) + "\n" + std::to_string(rows.size()) + "\n";
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// goal_share = seconds per iteration / the 1 ms goal.
const double kGoalSeconds = 1e-3;

void BM_PlaceTileAfterEdit(benchmark::State& state) {
    static const TileKindSet kinds = benchKinds();
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    MapEditController edit(kinds);
    edit.setGameMode(20);
    edit.loadMapText(benchText(benchRows(w, h)), w, h);
    edit.setSymmetry(4);
    edit.selectKind(kinds.bySymbol('#'));
    int i = 0;
    for (auto _ : state) {
        const int c = 1 + (i % (w - 2));
        const int r = 1 + ((i / (w - 2)) % (h - 2));
        edit.beginUndoStep();
        edit.placeTile((i & 1) != 0 ? kinds.empty() : kinds.bySymbol('#'), c, r, -1, true, false);
        edit.afterEdit();
        benchmark::DoNotOptimize(edit.marks().data());
        ++i;
    }
    state.counters["goal_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kGoalSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaceTileAfterEdit)->Args({60, 60})->Args({21, 37})->Unit(benchmark::kMicrosecond);

// Reference: one read of every cell's kind.
void BM_PlaceTileReferenceCellScan(benchmark::State& state) {
    static const TileKindSet kinds = benchKinds();
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    MapEditController edit(kinds);
    edit.loadMapText(benchText(benchRows(w, h)), w, h);
    for (auto _ : state) {
        int32_t sum = 0;
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                sum += edit.kindAt(c, r)->symbol;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlaceTileReferenceCellScan)->Args({60, 60})->Args({21, 37})->Unit(benchmark::kMicrosecond);

std::string repairText() {
    std::vector<std::string> rows = benchRows(21, 37);
    rows[5][5] = 'Q';   // not allowed: repaired to '.'
    rows[20][10] = 'J'; // a corner tile outside mode 5: repaired to '.'
    return benchText(rows);
}

void BM_CheckMapTextWithRepairs(benchmark::State& state) {
    static const TileKindSet kinds = benchKinds();
    const std::string text = repairText();
    std::string out;
    for (auto _ : state) {
        int32_t repairs = 0;
        const int32_t code = checkAndRepairMapText(text, 21, 37, 20, true, kinds, out, &repairs);
        if (code != kMapValid || repairs != 2) {
            state.SkipWithError(("the bench text did not repair: " + std::to_string(code) + " after " + std::to_string(repairs)).c_str());
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["goal_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kGoalSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckMapTextWithRepairs)->Unit(benchmark::kMicrosecond);

// Reference: copying the text and reading every byte once.
void BM_CheckMapTextReferenceCopyScan(benchmark::State& state) {
    const std::string text = repairText();
    for (auto _ : state) {
        std::string copy = text;
        int32_t sum = 0;
        for (char ch : copy) {
            sum += ch;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CheckMapTextReferenceCopyScan)->Unit(benchmark::kMicrosecond);

} // namespace
