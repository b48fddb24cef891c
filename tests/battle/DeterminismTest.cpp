#include <gtest/gtest.h>

#include <cstdio>

#include "BattleTestSupport.h"
#include "battle/BattleSnapshot.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"

// A fixed battle (data rows, map, seed and scripted inputs) whose snapshot streams must hash to one stored
// value on every compiler, optimisation level and run: any change of the simulation's results shows here.

namespace ql::test {
namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

struct GoldenRun {
    uint64_t hash = kFnvOffset;
    int decodeFailures = 0;
    size_t largestSnapshot = 0;
    int32_t finalTick = 0;
};

GoldenRun runGoldenBattle(int ticks) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    ObjectRow fast = characterRow(1, 0, 720, 3200);
    fast.abilities[0].globalId = 20000001;
    fast.abilities[0].chargeColumn = 1;
    const ObjectRow* fastRow = rows.add(fast);
    const ObjectRow* slowRow = rows.add(characterRow(2, 0, 480, 5200));
    const ObjectRow* crateRow = rows.add(otherRow(18, 1, 5));
    ObjectRow arrow = otherRow(6, 1);
    arrow.aimed = true;
    arrow.hitTileFlag = true;
    const ObjectRow* arrowRow = rows.add(arrow);

    Battle battle(1, 0, 6);
    battle.setSeed(20261217u);
    EXPECT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.objects.pathsInSnapshots = true;
    // Spawn points: the '1' and '2' markers of the layout in column-major order.
    std::vector<IntPoint> team0;
    std::vector<IntPoint> team1;
    const MapLayout& layout = battle.tileMap.layout();
    for (int c = 0; c < layout.width(); ++c) {
        for (int r = 0; r < layout.height(); ++r) {
            if (layout.symbolAt(c, r) == '1') {
                team0.push_back({tileCentre(c), tileCentre(r)});
            } else if (layout.symbolAt(c, r) == '2') {
                team1.push_back({tileCentre(c), tileCentre(r)});
            }
        }
    }
    for (int i = 0; i < 6; ++i) {
        const int team = i % 2;
        const ObjectRow* row = i < 2 || i % 3 == 0 ? fastRow : slowRow;
        battle.addPlayer(makePlayer(team, i >= 2, row));
        const IntPoint at = (team == 0 ? team0 : team1)[static_cast<size_t>(i / 2)];
        battle.placeCharacter(i, row, at.x, at.y);
    }
    auto* spawner = static_cast<GameObjectType3*>(createGameObject(crateRow));
    spawner->setPosition(tileCentre(10), tileCentre(16), 0);
    spawner->team = -1;
    spawner->owner = -1;
    battle.objects.add(spawner);

    std::vector<BitStream> streams;
    streams.emplace_back(1500);
    streams.emplace_back(1500);
    BitStream spectator(1500);
    GoldenRun run;
    for (int t = 0; t < ticks; ++t) {
        battle.beginInputFrame();
        // Scripted input: every player gets a move order on its own beat, to a point drawn from the battle's
        // generator; the map and the characters change on fixed ticks.
        for (int i = 0; i < 6; ++i) {
            if (t % 25 == i * 4) {
                if (CharacterObject* c = battle.getPlayerCharacter(i)) {
                    const int32_t x = 300 + battle.random(5700);
                    const int32_t y = 300 + battle.random(9300);
                    c->moveTo(x, y, false, 0);
                }
            }
        }
        if (t == 120) {
            battle.tileMap.breakTilesInRadius(tileCentre(9), tileCentre(16), 400, 0);
        }
        if (t == 150) {
            battle.tileMap.placeTile(kinds.bySymbol('#'), 10, 10, 0);
        }
        if (t % 200 == 199) {
            const CharacterObject* from = battle.getPlayerCharacter(0);
            const CharacterObject* to = battle.getPlayerCharacter(1);
            if (from != nullptr && to != nullptr) {
                auto* shot = static_cast<ProjectileObject*>(createGameObject(arrowRow));
                shot->setPosition(from->x, from->y, 0);
                shot->owner = 0;
                shot->team = 0;
                if (battle.objects.add(shot)) {
                    shot->launch(to->x, to->y, battle.tick, 30);
                }
            }
        }
        if (t == 260) {
            if (CharacterObject* c = battle.getPlayerCharacter(3)) {
                battle.applyDamage(*c, 2000);
                c->healthEvents.push_back({2000, 0, 0});
            }
        }
        if (t == 300) {
            if (CharacterObject* c = battle.getPlayerCharacter(5)) {
                battle.applyDamage(*c, 99999);
            }
        }
        if (t % 50 == 10) {
            battle.getPlayer(t / 50 % 6)->addScore(1);
            battle.getPlayer(t / 50 % 6)->addStat(2, 1, 0);
        }
        battle.step(&streams, &spectator);
        uint64_t tickHash = kFnvOffset;
        for (int v = 0; v <= 2; ++v) {
            BitStream& stream = v < 2 ? streams[static_cast<size_t>(v)] : spectator;
            stream.reset();
            tickHash = fnv1a(tickHash, stream.getBuffer(), stream.getLength());
            run.largestSnapshot = std::max(run.largestSnapshot, stream.getLength());
            const SnapshotLayout layout =
                snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), v < 2 ? v : -1);
            BattleSnapshot decoded;
            if (!decodeBattleSnapshot(stream, layout, rows, decoded)) {
                ++run.decodeFailures;
            }
        }
        uint8_t little[8];
        for (int b = 0; b < 8; ++b) {
            little[b] = static_cast<uint8_t>(tickHash >> (8 * b));
        }
        run.hash = fnv1a(run.hash, little, sizeof(little));
    }
    run.finalTick = battle.getTick();
    return run;
}

TEST(DeterminismTest, TheGoldenBattleHashesToTheStoredValue) {
    // Moved when characters began to heal at rest and dead players to respawn (player 5 dies on tick 300),
    // and when the spawner began to schedule its drops (one draw on its first tick, drop ticks 40, 260 ...),
    // and when hits began to charge the player's super (the scripted shots of tick 199, 399 ... raise
    // player 0's super charge in the snapshot) and a dying character to stop where it fell, and when
    // respawn points began to be chosen two seconds ahead on the team's markers.
    // Moved again when every character began to schedule its first periodic action with one draw of the
    // battle's generator on its first tick, and when the movement step became part of the control step
    // (no step while appearing, after the end or while a cast holds the character), and when bots and
    // creatures began to stop for a target in reach and the step's heading to come from the path point
    // behind it.
    // Moved again when finished shots began to stay five ticks in the snapshots.
    // Moved again when a shot's flight values (arc, delay) began to come from its row, when a move order
    // began to build its path through the movement step's own path and to stop blocking abilities, and
    // when ring shooters began to fire without a target, and when the loadout's perks became perk effects and a
    // shot's new flag began to clear at every tick.
    // Moved again when each player's record began to say whether its character holds its shield up, and
    // when a player character's record began to carry its upgrades (the boosts it took) and the viewer's own
    // block in game mode 0 its mode charge. Moved again when the end tick began to name the time limit's end
    // while the battle runs and the header the team the snapshot was written for. Moved again when the
    // viewer's marker value began to be its character's (2 for an ordinary marker, -1 before). Moved again
    // when a death no player brought about began to be a kill of the player it is credited to (its kill
    // list entry carries what the death scored, 0 here, instead of -1). Moved again when the header's team,
    // the players' shield bit and mode 0's charge pair left the stream, and the end tick became 0 while the
    // battle runs. Moved again when the character records stopped carrying a charge, a boost count, an
    // upgrade count and a marker value after the mark point. Moved again when a shot's hit began to charge
    // what the shot carries and to come from its shooter, shots without damage began to stop on walls, and
    // a shot's stopping hit stopped being shared with its siblings. Moved again when the control step's
    // attacks began to go through the full attack (its reload, and shots fired by fireProjectile with the
    // spread as their deviation) and bots without a projectile began to think. Moved again when a dying
    // character's shots began to fly on instead of ending with it. Moved again when a character kept its
    // target until it attacked, fired on its own only while standing and walked through its arrival tick,
    // owned creatures and turrets began to wander and turn, regeneration stopped waiting after hits and was
    // credited to its player, and jump arcs took single-precision steps. Moved again when the control step
    // fired the row's own attack also beside a main attack ability, and a dead character's tick went on
    // through its tile, poison, contact and decay. Moved again when the spectator's snapshot began to carry
    // the health numbers of no player's doing and those of unowned characters. Moved again when placed and
    // respawned characters began to face their row's start angle (0 too) instead of their team's direction.
    constexpr uint64_t kStoredHash = 0xa8c686d9757e0889ull;
    const GoldenRun first = runGoldenBattle(800);
    const GoldenRun second = runGoldenBattle(800);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.decodeFailures, 0);
    EXPECT_EQ(first.finalTick, 800);
    EXPECT_LE(first.largestSnapshot, 1400u); // fits one datagram
    EXPECT_EQ(first.hash, kStoredHash) << std::hex << "0x" << first.hash;
}

} // namespace
} // namespace ql::test
