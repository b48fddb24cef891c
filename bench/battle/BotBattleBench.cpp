// Whole battles of 6 bots on the bundled sample data (modes 0 and 6 on meadow, mode 1 on meadow_night), each one
// to its end, against the 50 ms tick budget: `us_per_tick` is the simulation's cost of one tick,
// `x_realtime` the budget divided by it (how many times faster than real time one core simulates), and
// `battles_per_s` whole battles per core per second. Measured with and without writing and hashing the
// spectator snapshot of every tick.
//
//   cmake --build build/release --target battle_bench && build/release/bench/battle_bench --benchmark_filter=BotBattle
// The sample data is read from $QL_CONTENT_DIR, else ./content, ../content or ../../content.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/LocalBattle.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "files/VirtualFileSystem.h"

namespace {

using namespace ql;

bool loadSampleData() {
    static const bool loaded = [] {
        std::string folder;
        if (const char* env = std::getenv("QL_CONTENT_DIR"); env != nullptr && *env != '\0') {
            folder = env;
        } else {
            for (const char* candidate : {"content", "../content", "../../content"}) {
                if (std::filesystem::exists(std::string(candidate) + "/data/table48.csv")) {
                    folder = std::filesystem::absolute(candidate).string();
                    break;
                }
            }
        }
        if (folder.empty()) {
            return false;
        }
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(folder);
        const DataSetSummary summary = loadDataSet(String(folder.c_str()), 0);
        return summary.ready && summary.failedFiles == 0;
    }();
    return loaded;
}

void runBattles(benchmark::State& state, int32_t mode, const char* map, bool snapshots) {
    if (!loadSampleData()) {
        state.SkipWithError("no sample data (set QL_CONTENT_DIR)");
        return;
    }
    int64_t ticks = 0;
    int64_t battles = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        LocalBattleOptions options;
        options.mode = mode;
        options.map = map;
        options.seed = seed++;
        options.bots = 6;
        options.hashSnapshots = snapshots;
        const LocalBattleResult result = runLocalBattle(options);
        benchmark::DoNotOptimize(result.snapshotHash);
        ticks += result.ticks;
        ++battles;
    }
    state.counters["ticks_per_battle"] = benchmark::Counter(static_cast<double>(ticks) / std::max<int64_t>(battles, 1));
    state.counters["battles_per_s"] = benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
    // Seconds per tick (inverted rate), shown in microseconds; and the 50 ms budget over it.
    state.counters["us_per_tick"] = benchmark::Counter(static_cast<double>(ticks) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(ticks) * 0.05, benchmark::Counter::kIsRate);
}

void BM_BotBattle_Mode0_Snapshots(benchmark::State& state) { runBattles(state, 0, "meadow", true); }
void BM_BotBattle_Mode1_Snapshots(benchmark::State& state) { runBattles(state, 1, "meadow_night", true); }
void BM_BotBattle_Mode1_SimulationOnly(benchmark::State& state) { runBattles(state, 1, "meadow_night", false); }
// The last-standing showdown: six bots, a team each, the closing zone.
void BM_BotBattle_Mode6_Snapshots(benchmark::State& state) { runBattles(state, 6, "meadow", true); }

BENCHMARK(BM_BotBattle_Mode0_Snapshots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotBattle_Mode1_Snapshots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotBattle_Mode1_SimulationOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotBattle_Mode6_Snapshots)->Unit(benchmark::kMillisecond);

} // namespace
