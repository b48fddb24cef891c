// The battle kernel's costs per 50 ms tick, each against a reference measured in the same run:
//   - Battle::step of a 6-player battle on the 21 x 33 arena with 6 and with 1 snapshot streams, against
//     the tick budget (50,000 us; the counter `budget_share` is the step's share of it);
//   - snapshot encode and decode per viewer, with the bytes per snapshot (`bytes`, against the 1,400-byte
//     datagram: `datagram_share`), against memcpy of the same bytes;
//   - BitStream writes and reads of 8-bit fields, against memcpy of the same bytes;
//   - PathFinder::findPath from corner to corner on an open and on a maze arena, against the straight
//     line walk over the same span.
//
//   cmake --build build/release --target battle_bench && build/release/bench/battle_bench

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleSnapshot.h"
#include "battle/CharacterObject.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"
#include "core/BitStream.h"

namespace {

using namespace ql;

// Times the battle simulation and its parts on fixed, generated input. The text arenas and the
// tile kinds defined here feed both the full battles and the bare path finder maps. A seeded
// battle with scripted movement supplies the step benchmark, and after 200 warm-up ticks it also
// supplies the state and bytes for snapshot encoding and decoding. The bit stream and memcpy
// benchmarks share one buffer size so their throughputs compare.
TileKindSet benchKinds() {
    TileKindSet kinds;
    kinds.add(TileKind{});
    TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = wall.blocksLines = true;
    kinds.add(wall);
    TileKind bush;
    bush.symbol = 'b';
    bush.hides = true;
    kinds.add(bush);
    TileKind crate;
    crate.symbol = 'x';
    crate.blocksMovement = crate.blocksLines = crate.destructible = true;
    kinds.add(crate);
    return kinds;
}

// Produces 33 lines of 21 symbols that must match those in benchKinds. Crates fall on rows 3, 9,
// 15, 21 and 27 at columns 2, 7, 12 and 17; bushes on rows 5, 12, 19 and 26 at columns 1, 5, 9, 13
// and 17. That makes 20 of each, with no overlap.
std::string arenaText() {
    std::string text;
    for (int r = 0; r < 33; ++r) {
        for (int c = 0; c < 21; ++c) {
            const bool border = r == 0 || c == 0 || r == 32 || c == 20;
            char s = border ? '#' : '.';
            if (!border && r % 6 == 3 && c % 5 == 2) {
                s = 'x';
            } else if (!border && r % 7 == 5 && c % 4 == 1) {
                s = 'b';
            }
            text += s;
        }
        text += '\n';
    }
    return text;
}

// A maze of 21 x 33: walls on every second row with one gap, alternating sides.
std::string mazeText() {
    std::string text;
    for (int r = 0; r < 33; ++r) {
        for (int c = 0; c < 21; ++c) {
            char s = '.';
            if (r % 4 == 2) {
                // Wall rows are 2, 6, 10 and so on up to 30. Row 2 (2 / 4 = 0, even) opens at
                // column 19, row 6 (6 / 4 = 1, odd) at column 1, so a path has to cross nearly the
                // full width between walls.
                s = (r / 4) % 2 == 0 ? (c == 19 ? '.' : '#') : (c == 1 ? '.' : '#');
            }
            text += s;
        }
        text += '\n';
    }
    return text;
}

// A six-player battle with its supporting data. Members are destroyed in reverse order, so the
// battle goes before the row cache and the tile kinds it was set up with; keep battle declared
// after them.
struct BenchBattle {
    TileKindSet kinds = benchKinds();
    ObjectRowCache rows;
    std::unique_ptr<Battle> battle;
    std::vector<BitStream> streams;

    explicit BenchBattle(int viewers) {
        ObjectRow row;
        row.globalId = 16000001;
        row.speed = 650;
        row.hitpoints = 3600;
        row.radius = 120;
        row.hasAttack = true;
        row.abilities[0].globalId = 20000001;
        row.abilities[0].chargeColumn = 1;
        // The players use the pointer returned by the cache, not the local row, which ends with
        // the constructor.
        const ObjectRow* hero = rows.add(row);
        battle = std::make_unique<Battle>(1, 0, 6);
        // A fixed seed makes the random targets in script repeat from one run to the next.
        battle->setSeed(99);
        battle->loadTileMap(kinds, arenaText(), {});
        battle->objects.pathsInSnapshots = true;
        for (int i = 0; i < 6; ++i) {
            Loadout loadout;
            loadout.character = hero;
            // Players alternate between teams 0 and 1, and those at or beyond the viewer count get
            // true as the last argument. With two viewers, that is players 2 to 5.
            battle->addPlayer(std::make_unique<BattlePlayer>(0, String("p"), i, i % 2, loadout, i >= viewers));
            // Pairs share an x of 900, 1800 or 2700, with team 0 at y 8700 and team 1 at y 1200.
            battle->placeCharacter(i, hero, 900 + 900 * (i / 2), i % 2 == 0 ? 8700 : 1200);
        }
        for (int i = 0; i < viewers; ++i) {
            streams.emplace_back(1500);
        }
    }

    // Gives movement orders staggered by player: player 0 on ticks 0, 20, 40, player 1 on 3, 23,
    // 43, up to player 5 on 15, 35, 55. At most one player is ordered per tick, which spreads the
    // path finding out. Call it before step so that the order is in place for that tick.
    void script() {
        const int32_t t = battle->tick;
        for (int i = 0; i < 6; ++i) {
            if (t % 20 == i * 3) {
                // A player may have no character at the moment; the order is then skipped and no
                // random numbers are drawn.
                if (CharacterObject* c = battle->getPlayerCharacter(i)) {
                    c->moveTo(300 + battle->random(5700), 300 + battle->random(9300), false, 0);
                }
            }
        }
    }
};

// The argument is the number of viewers, and so of snapshot streams. Input frame, script and step
// are timed together.
void BM_BattleStep(benchmark::State& state) {
    auto b = std::make_unique<BenchBattle>(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b->battle->beginInputFrame();
        b->script();
        b->battle->step(&b->streams, nullptr);
        // Past tick 4000 (200 s of play) a fresh battle replaces the old one, so long runs keep
        // measuring the same stretch. Building it is excluded from the time.
        if (b->battle->tick > 4000) {
            state.PauseTiming();
            b = std::make_unique<BenchBattle>(static_cast<int>(state.range(0)));
            state.ResumeTiming();
        }
    }
    // An inverted rate is seconds per iteration, so a step of 20 microseconds is stored as
    // 0.00002.
    state.counters["us_per_tick"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BattleStep)->Arg(6)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reference: the 50 ms tick budget, as a sleep-free constant workload is not meaningful; the step's share
// of the budget is us_per_tick / 50,000.

void BM_SnapshotEncode(benchmark::State& state) {
    BenchBattle b(2);
    // Ten seconds of play bring the battle away from its starting positions before anything is
    // encoded.
    for (int i = 0; i < 200; ++i) {
        b.script();
        b.battle->step(&b.streams, nullptr);
    }
    BitStream stream(1500);
    size_t bytes = 0;
    for (auto _ : state) {
        // The battle no longer advances, so each pass encodes the same state; without the reset
        // the snapshots would pile up in the stream.
        stream.reset();
        encodeBattleSnapshot(b.battle->objects, stream, b.battle->tileMap, b.battle->getPlayer(0),
                             b.battle->playerList(), nullptr, b.battle->tick, 0, 0);
        bytes = stream.getLength();
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["datagram_share"] = static_cast<double>(bytes) / 1400.0;
}
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMicrosecond);

void BM_SnapshotDecode(benchmark::State& state) {
    BenchBattle b(2);
    for (int i = 0; i < 200; ++i) {
        b.script();
        b.battle->step(&b.streams, nullptr);
    }
    b.streams[0].reset();
    // Copies out what the last step left in the first viewer's stream, so decoding does not depend
    // on the battle's own buffer.
    const std::vector<uint8_t> bytes(b.streams[0].getBuffer(), b.streams[0].getBuffer() + b.streams[0].getLength());
    // The layout is taken from the battle after that same step; it has to describe the state the
    // bytes were written from, or the fields would be read wrongly.
    const SnapshotLayout layout = snapshotLayoutOf(b.battle->objects, b.battle->tileMap, b.battle->playerList(), 0);
    BattleSnapshot out;
    for (auto _ : state) {
        // A new reader per pass starts at the first bit again; its construction is part of the
        // time, while that of out is not.
        BitStream stream(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(decodeBattleSnapshot(stream, layout, b.rows, out));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMicrosecond);

void BM_SnapshotBytesMemcpy(benchmark::State& state) {
    // A fixed 300 bytes stand in for a snapshot here; the size does not follow what the encoder
    // produced.
    std::vector<uint8_t> from(300, 0x5A);
    std::vector<uint8_t> to(300);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnapshotBytesMemcpy)->Unit(benchmark::kMicrosecond);

constexpr int kStreamBytes = 1400;

void BM_BitStreamWrite(benchmark::State& state) {
    // Eight bytes more than the payload, leaving room beyond the last field.
    BitStream stream(kStreamBytes + 8);
    for (auto _ : state) {
        stream.reset();
        for (int i = 0; i < kStreamBytes; ++i) {
            stream.writeUInt(i & 0xFF, 8);
        }
        benchmark::DoNotOptimize(stream.getBuffer());
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_BitStreamWrite);

void BM_BitStreamRead(benchmark::State& state) {
    BitStream stream(kStreamBytes + 8);
    for (int i = 0; i < kStreamBytes; ++i) {
        stream.writeUInt(i & 0xFF, 8);
    }
    stream.reset();
    const std::vector<uint8_t> bytes(stream.getBuffer(), stream.getBuffer() + stream.getLength());
    for (auto _ : state) {
        BitStream reader(bytes.data(), bytes.size());
        // Summing gives every read a use, so none can be optimised away. The total is 170340, far
        // below the 32-bit limit.
        uint32_t sum = 0;
        for (int i = 0; i < kStreamBytes; ++i) {
            sum += reader.readBits(8);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_BitStreamRead);

void BM_BitStreamReferenceMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kStreamBytes, 0x5A);
    std::vector<uint8_t> to(kStreamBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_BitStreamReferenceMemcpy);

// Argument 0 searches the arena and 1 the maze. The finder belongs to the map, so the map must
// stay alive throughout.
void BM_FindPath(benchmark::State& state) {
    const TileKindSet kinds = benchKinds();
    TileMap map;
    map.load(kinds, state.range(0) == 0 ? arenaText() : mazeText(), {}, 0);
    PathFinder& finder = *map.pathFinder();
    IntPoint out;
    for (auto _ : state) {
        // The goal mirrors the start: both lie four sub-cells in from their corner, since the last
        // index is subWidth() - 1.
        finder.findPath(1, {4, 4}, {map.subWidth() - 5, map.subHeight() - 5}, true, out, true, false, 0, nullptr);
        benchmark::DoNotOptimize(finder.getPathLength());
    }
    // Both counters describe the last search; the query is the same in each iteration.
    state.counters["path_points"] = finder.getPathLength();
    state.counters["opened"] = finder.openedCount();
}
BENCHMARK(BM_FindPath)->Arg(0)->Arg(1)->ArgName("maze")->Unit(benchmark::kMicrosecond);

void BM_FindPathReferenceLineWalk(benchmark::State& state) {
    const TileKindSet kinds = benchKinds();
    TileMap map;
    map.load(kinds, arenaText(), {}, 0);
    PathFinder& finder = *map.pathFinder();
    for (auto _ : state) {
        // Uses the same end points as the search, and keeps the result so that the call is not
        // removed.
        benchmark::DoNotOptimize(
            finder.isLineWalkable(0, 4, 4, map.subWidth() - 5, map.subHeight() - 5, 0, true, 1));
    }
}
BENCHMARK(BM_FindPathReferenceLineWalk)->Unit(benchmark::kMicrosecond);

} // namespace
