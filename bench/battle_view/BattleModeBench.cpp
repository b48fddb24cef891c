// The battle mode's frame on the device: BattleMode::update at 60 frames a second over a ten-player
// showdown of bots on the bundled sample data (mode 6, watched as a spectator), against Battle::step of the
// same battle (same mode, seed and bots) over the same ticks, measured in the same run.
//
// The mode's frame runs the device battle's ticks that fall due (one in three frames), decodes each new
// snapshot through the message path, blends the shown objects, updates their visuals, the effects, the
// camera, the controls and the screen; it draws nothing (the GL frame is measured by the client
// benchmarks). Both programs time the stretch from 3 s into the battle (every bot still in) to 23 s, and
// start the battle again after it. At the start of the stretch both add the same crowd of a busy fight to
// the battle (40 decorations and 60 shots, `addBenchCrowd`); the mode's view gets looping effects until at
// least 200 run. The counters give the mean counts per frame (per tick for the reference) by kind: the
// shown set's for the mode, the simulation's own for the reference (a showdown's viewer sees only what is
// near it).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQL_BENCH=ON
//   cmake --build build/bench --target battle_view_bench && build/bench/bench/battle_view_bench --benchmark_filter=BattleMode
//
// Goal: a frame within 2 ms (a 120 fps frame is 8.33 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/Battle.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/EffectPlayers.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/LanguageSelection.h"
#include "effects/EffectLibrary.h"
#include "data/rows/Table07Data.h"
#include "files/VirtualFileSystem.h"

namespace {

using namespace ql;

constexpr int32_t kModeShowdown = 6;
constexpr int32_t kShowdownBots = 10;
constexpr uint32_t kModeBenchSeed = 7;
constexpr float kModeFrame = 1.0f / 60.0f;
// The timed stretch, in ticks of 50 ms: from 3 s into the battle to 23 s.
constexpr int32_t kBusyTick = 60;
constexpr int32_t kBusyEndTick = 460;
constexpr int32_t kTargetEffects = 200;
constexpr int32_t kAddedObjects = 40;
constexpr int32_t kAddedShots = 60;

// The crowd of a busy fight, added at the start of the timed stretch: decorations standing on a grid over
// the arena, and shots of the first shot row spread over it, of the second team.
void addBenchCrowd(Battle& battle, ObjectRowCache& rows) {
    DataTable* boxes = DataTables::getTable(18);
    DataTable* shots = DataTables::getTable(6);
    const ObjectRow* box = boxes != nullptr ? rows.fromData(boxes->findByNameSilentView("Deco_flowers")) : nullptr;
    const ObjectRow* shot = shots != nullptr ? rows.fromData(shots->findByNameSilentView("arrow")) : nullptr;
    for (int32_t i = 0; box != nullptr && i < kAddedObjects; ++i) {
        battle.objects.spawnObject(box, 450 + (i % 8) * 750, 450 + (i / 8) * 1800, -1, 1);
    }
    for (int32_t i = 0; shot != nullptr && i < kAddedShots; ++i) {
        battle.objects.spawnObject(shot, 300 + (i * 397) % 5400, 300 + (i * 811) % 9000, 1, 1);
    }
}

bool loadModeBenchData() {
    static const bool loaded = [] {
        std::string folder;
        if (const char* env = std::getenv("QL_CONTENT_DIR"); env != nullptr && *env != '\0') {
            folder = env;
        } else {
            folder = std::string(QL_SOURCE_DIR) + "/content";
        }
        if (!std::filesystem::exists(folder + "/data/table48.csv")) {
            return false;
        }
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(folder);
        const DataSetSummary summary = loadDataSet(String(folder.c_str()), 0);
        if (!summary.ready || summary.failedFiles != 0) {
            return false;
        }
        // As the client starts a battle: the texts in the chosen language, the effects' particles from the
        // shipped library.
        initLanguage();
        static EffectLibrary particles(false, folder + "/effects/library", "battle.effects");
        particles.load();
        BattleEffect::setParticleSource(particleSourceOf(particles));
        return true;
    }();
    return loaded;
}

LocalBattleOptions showdownOptions() {
    LocalBattleOptions options;
    options.mode = kModeShowdown;
    options.seed = kModeBenchSeed;
    options.bots = kShowdownBots;
    options.localKind = 2;
    return options;
}

// A played battle mode, run to the busy tick.
struct PlayedShowdown {
    BattleMode mode;
    float time = 0.0f;
    bool ok = false;

    PlayedShowdown() {
        mode.enter();
        if (!mode.createLocalBattle(showdownOptions())) {
            return;
        }
        mode.battleState->viewerKind = 1;
        if (!mode.loadUntilReady()) {
            return;
        }
        while (!mode.isFinished() && mode.deviceBattle() != nullptr && mode.deviceBattle()->getTick() < kBusyTick) {
            frame();
        }
        if (mode.localBattle != nullptr && mode.deviceBattle() != nullptr) {
            addBenchCrowd(*mode.deviceBattle(), *mode.localBattle->setup.rows);
        }
        ok = !mode.isFinished() && getClientBattleManager() != nullptr;
    }
    ~PlayedShowdown() { mode.leave(); }

    void frame() {
        time += kModeFrame;
        mode.update(time, kModeFrame);
    }

    // Looping effects at spread arena points until `kTargetEffects` run.
    void topUpEffects() {
        ClientBattleManager* manager = getClientBattleManager();
        if (manager == nullptr || manager->visualRegistry == nullptr) {
            return;
        }
        DataTable* table = DataTables::getTable(7);
        const auto* row = table != nullptr ? dynamic_cast<const Table07Data*>(table->findByNameSilentView("shot_trail"))
                                           : nullptr;
        BattleEffectList& effects = manager->visualRegistry->playedEffects();
        for (int32_t i = effects.count(); row != nullptr && i < kTargetEffects; ++i) {
            effects.spawnLooping(row, 300 + (i * 397) % 5400, 300 + (i * 811) % 9000, 0, false, false, nullptr, 0);
        }
    }
};

void countShown(benchmark::State& state, int64_t frames, const int64_t (&byKind)[4], int64_t effects) {
    const double n = static_cast<double>(frames > 0 ? frames : 1);
    state.counters["characters"] = static_cast<double>(byKind[ClientBattleObject::kCharacter]) / n;
    state.counters["projectiles"] = static_cast<double>(byKind[ClientBattleObject::kProjectile]) / n;
    state.counters["objects"] =
        static_cast<double>(byKind[ClientBattleObject::kAreaEffect] + byKind[ClientBattleObject::kItem]) / n;
    state.counters["effects"] = static_cast<double>(effects) / n;
}

void BM_BattleMode_Update_Showdown10(benchmark::State& state) {
    if (!loadModeBenchData()) {
        state.SkipWithError("no sample data (set QL_CONTENT_DIR)");
        return;
    }
    auto played = std::make_unique<PlayedShowdown>();
    if (!played->ok) {
        state.SkipWithError("the showdown did not reach its busy stretch");
        return;
    }
    int64_t frames = 0;
    int64_t byKind[4] = {};
    int64_t effects = 0;
    for (auto _ : state) {
        played->topUpEffects();
        played->frame();
        if (played->mode.isFinished() || played->mode.deviceBattle()->getTick() >= kBusyEndTick) {
            state.PauseTiming();
            played = std::make_unique<PlayedShowdown>();
            state.ResumeTiming();
            continue;
        }
        state.PauseTiming();
        ++frames;
        if (ClientBattleState* s = played->mode.battleState.get(); s != nullptr && s->currentSet != nullptr) {
            for (const auto& object : s->currentSet->objects) {
                const int32_t kind = object->kind();
                if (kind >= 0 && kind < 4) {
                    ++byKind[kind];
                }
            }
        }
        if (ClientBattleManager* m = getClientBattleManager(); m != nullptr && m->visualRegistry != nullptr) {
            effects += m->visualRegistry->playedEffects().count();
        }
        state.ResumeTiming();
    }
    countShown(state, frames, byKind, effects);
}
BENCHMARK(BM_BattleMode_Update_Showdown10)->Unit(benchmark::kMicrosecond);

// The reference: the same battle's Battle::step alone, from the same tick, one tick per iteration.
void BM_BattleMode_Reference_BattleStep(benchmark::State& state) {
    if (!loadModeBenchData()) {
        state.SkipWithError("no sample data (set QL_CONTENT_DIR)");
        return;
    }
    const LocalBattleOptions options = showdownOptions();
    auto prepare = [&options](std::unique_ptr<LocalBattleSetup>& setup) {
        setup = std::make_unique<LocalBattleSetup>();
        LocalBattleResult unused;
        if (!prepareLocalBattle(options, *setup, unused)) {
            return false;
        }
        setup->battle->isLocal = true;
        while (!setup->battle->hasEnded() && setup->battle->getTick() < kBusyTick) {
            setup->battle->beginInputFrame();
            setup->battle->runTicks(1);
        }
        addBenchCrowd(*setup->battle, *setup->rows);
        return !setup->battle->hasEnded();
    };
    std::unique_ptr<LocalBattleSetup> setup;
    if (!prepare(setup)) {
        state.SkipWithError("the showdown did not reach its busy stretch");
        return;
    }
    int64_t ticks = 0;
    int64_t byKind[4] = {};
    for (auto _ : state) {
        setup->battle->beginInputFrame();
        setup->battle->runTicks(1);
        ++ticks;
        const BattleObjectManager& objects = setup->battle->objects;
        byKind[0] += static_cast<int64_t>(objects.characters().size());
        byKind[1] += static_cast<int64_t>(objects.projectiles().size());
        byKind[2] += static_cast<int64_t>(objects.type2Objects().size());
        byKind[3] += static_cast<int64_t>(objects.type3Objects().size());
        if (setup->battle->hasEnded() || setup->battle->getTick() >= kBusyEndTick) {
            state.PauseTiming();
            prepare(setup);
            state.ResumeTiming();
        }
    }
    countShown(state, ticks, byKind, 0);
}
BENCHMARK(BM_BattleMode_Reference_BattleStep)->Unit(benchmark::kMicrosecond);

} // namespace
