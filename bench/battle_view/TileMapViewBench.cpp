// The tile-map view's builds over the sample data set's tile kinds and the meadow tile set, on a 60 x 60
// map (walls in 2 x 2 blocks every five cells, a pool of water in each quarter, team tiles in the corners):
//   - buildForEditor and buildForBattle, cells per second (items_per_second counts cells);
//   - one edited cell shown again with its eight neighbours (refreshEditorCells), against the full
//     buildForEditor of the same map measured in the same run (the reference the refresh saves).
//
//   cmake --build build/bench --target battle_view_bench && build/bench/bench/battle_view_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileMapView.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table47Data.h"
#include "files/VirtualFileSystem.h"

namespace {

using namespace ql;

constexpr int kSide = 60;

std::string benchMapText() {
    std::vector<std::string> rows(kSide, std::string(kSide, '.'));
    for (int r = 2; r + 1 < kSide - 1; r += 5) {
        for (int c = 2; c + 1 < kSide - 1; c += 5) {
            rows[r][c] = rows[r][c + 1] = rows[r + 1][c] = rows[r + 1][c + 1] = '#';
        }
    }
    for (int r : {10, 40}) {
        for (int c : {14, 44}) {
            for (int dr = 0; dr < 3; ++dr) {
                for (int dc = 0; dc < 3; ++dc) {
                    rows[r + dr][c + dc] = 'w';
                }
            }
        }
    }
    std::string text;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// The sample data set, loaded once for the program.
struct Sample {
    TileKindSet kinds;
    TileMap map;
    const Table47Data* meadow = nullptr;
    bool ready = false;

    Sample() {
        registerAllDataClasses();
        const std::string content = std::string(QL_SOURCE_DIR) + "/content";
        VirtualFileSystem::instance()->setPrimary(content);
        if (!loadDataSet(String(content.c_str()), 0).ready) {
            return;
        }
        kinds = TileKindSet::fromTables();
        meadow = findInTable47(String("meadow"), nullptr);
        ready = meadow != nullptr && map.load(kinds, benchMapText(), {}, 0) && map.width() == kSide;
    }
};

Sample& sample() {
    static Sample s;
    return s;
}

bool skipWithoutSample(benchmark::State& state) {
    if (!sample().ready) {
        state.SkipWithError("the sample data set or its meadow tile set did not load");
        return true;
    }
    return false;
}

void BM_TileMapView_BuildForEditor(benchmark::State& state) {
    if (skipWithoutSample(state)) return;
    Sample& s = sample();
    TileMapView view;
    for (auto _ : state) {
        view.buildForEditor(&s.map, s.meadow, false, 0);
        benchmark::DoNotOptimize(view.layers().visualCount());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_TileMapView_BuildForEditor)->Unit(benchmark::kMicrosecond);

void BM_TileMapView_BuildForBattle(benchmark::State& state) {
    if (skipWithoutSample(state)) return;
    Sample& s = sample();
    TileMapView view;
    for (auto _ : state) {
        view.buildForBattle(&s.map, s.meadow, true);
        benchmark::DoNotOptimize(view.layers().visualCount());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_TileMapView_BuildForBattle)->Unit(benchmark::kMicrosecond);

// One cell beside a wall block turns to water and back on alternate iterations: each refresh shows the
// cell and its ring again (the count is checked against the nine cells a single change shows).
void BM_TileMapView_EditorOneCellChange(benchmark::State& state) {
    if (skipWithoutSample(state)) return;
    Sample& s = sample();
    TileMapView view;
    view.buildForEditor(&s.map, s.meadow, false, 0);
    TileCell* cell = s.map.getCell(30, 30);
    const TileKind* plain = cell->tile;
    const TileKind* water = s.kinds.bySymbol('w');
    bool toWater = true;
    int64_t shown = 0;
    for (auto _ : state) {
        cell->setTile(toWater ? water : plain);
        toWater = !toWater;
        const int32_t n = view.refreshEditorCells();
        if (n < 0) {
            state.SkipWithError("the edit needed a full build");
            break;
        }
        shown += n;
    }
    cell->setTile(plain);
    state.counters["cells_shown"] =
        benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TileMapView_EditorOneCellChange)->Unit(benchmark::kMicrosecond);

} // namespace
