#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"

// The order of the phases inside one tick: the respawns of the tick (their spawn points drawn from the
// battle's random generator, each marked by a spawn effect) come before the traps, whose blasts and the
// drops of their kills take the later ids and the later random draws.

namespace ql::test {
namespace {

// Mode 0 on a map with ten start markers of team 1, so that the spawn point is a random draw.
std::string markerMap() {
    std::string text = openText(21, 33);
    for (int c = 0; c < 10; ++c) {
        text[static_cast<size_t>(2 * 22 + 5 + c)] = '2';
    }
    text[static_cast<size_t>(30 * 22 + 10)] = '1';
    return text;
}

struct TickResult {
    std::vector<std::string> created; // what the tick created, in id order
    int32_t spawnX = 0;               // the queued spawn point of the waiting player (0: none)
    int32_t spawnY = 0;
    int32_t victimHitPoints = 0;
    std::vector<std::pair<int32_t, int32_t>> dropLandings; // where the victim's drops land, in id order
};

// One tick at tick 30; with `drawFirst` one random draw is made just before it (standing in for the draw
// of a spawn point).
TickResult runOneTick(bool respawnDue, bool trapGoesOff, bool drawFirst = false) {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* fighter = rows.add(characterRow(1, 0, 600, 1000));
    ObjectRow effect = otherRow(17, 1, 2);
    effect.durationMs = 1000;
    const ObjectRow* effectRow = rows.add(effect);
    ObjectRow blast = otherRow(17, 2, 0);
    blast.size = 200;
    const ObjectRow* blastRow = rows.add(blast);
    const ObjectRow* dropRow = rows.add(otherRow(18, 1, 0));

    Battle battle(localVariantOfMode(0), 0, getModePlayerCount(0));
    battle.rowCache = &rows;
    battle.startDelayActive = false;
    battle.setSeed(23);
    EXPECT_TRUE(battle.loadTileMap(kinds, markerMap(), {}));
    battle.spawnEffectRow = effectRow;
    rows.nameRow(17, kTrapBlastRow, blastRow->globalId); // the row a trap going off finds by name
    battle.modeDropRows[3] = dropRow;
    battle.respawnDelayTicks = 60;
    battle.addPlayer(makePlayer(0, false, fighter));
    battle.addPlayer(makePlayer(1, false, fighter)); // waits for its return
    battle.addPlayer(makePlayer(1, false, fighter)); // stands on the trap
    CharacterObject* own = battle.placeCharacter(0, fighter, tileCentre(10), tileCentre(30));
    CharacterObject* victim = battle.placeCharacter(2, fighter, tileCentre(6), tileCentre(6));
    for (CharacterObject* c : {own, victim}) {
        c->spawnProtected = false;
        c->protectionStartTick = -1000;
    }
    victim->hitPoints = 100;
    victim->heldPoints = 2;
    BattlePlayer* waiting = battle.getPlayer(1);
    waiting->alive = false;
    waiting->deathTick = respawnDue ? 2 : 500; // due to be queued from tick 22 on
    // A trap that went off earlier expires this tick and sets off its neighbour under the victim.
    EXPECT_TRUE(battle.armTrap(0, 0, 5, 5, 150, 500));
    EXPECT_TRUE(battle.armTrap(0, 0, 6, 6, 150, 500));
    battle.traps[0].triggered = true;
    battle.traps[0].fuse = trapGoesOff ? 1 : 3;
    battle.tick = 30;

    std::vector<int32_t> before;
    for (const GameObject* o : battle.objects.objects()) {
        before.push_back(o->id);
    }
    battle.beginInputFrame();
    if (drawFirst) {
        battle.random(10);
    }
    battle.step(nullptr, nullptr);

    TickResult result;
    for (const GameObject* o : battle.objects.objects()) {
        if (std::find(before.begin(), before.end(), o->id) != before.end()) {
            continue;
        }
        result.created.push_back(o->row == effectRow ? "effect" : o->row == blastRow ? "blast" : o->row == dropRow ? "drop" : "other");
        if (o->row == dropRow) {
            const auto* drop = static_cast<const GameObjectType3*>(o);
            result.dropLandings.emplace_back(drop->landPoint.x, drop->landPoint.y);
        }
    }
    if (!battle.respawnQueue.empty()) {
        result.spawnX = battle.respawnQueueX[0];
        result.spawnY = battle.respawnQueueY[0];
    }
    result.victimHitPoints = victim->hitPoints;
    return result;
}

TEST(TickOrderTest, RespawnsComeBeforeTrapsInIdsAndRandomDraws) {
    struct Case {
        const char* what;
        bool respawn;
        bool trap;
        std::vector<std::string> created;
    };
    const Case cases[] = {
        {"a respawn only", true, false, {"effect"}},
        {"a trap only", false, true, {"blast", "drop", "drop"}},
        {"both in one tick", true, true, {"effect", "blast", "drop", "drop"}},
    };
    const TickResult respawnOnly = runOneTick(true, false);
    ASSERT_NE(respawnOnly.spawnX, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TickResult r = runOneTick(c.respawn, c.trap);
        EXPECT_EQ(r.created, c.created);
        EXPECT_EQ(r.victimHitPoints, c.trap ? 0 : 100);
        if (c.respawn) {
            // The spawn point is drawn first, from the same random state as without the trap.
            EXPECT_EQ(r.spawnX, respawnOnly.spawnX);
            EXPECT_EQ(r.spawnY, respawnOnly.spawnY);
        }
    }
    // The drops draw after the one draw of the spawn point: they land where the drops of a tick without the
    // respawn land when one draw is made before that tick.
    const TickResult both = runOneTick(true, true);
    const TickResult trapAfterRespawnDraws = runOneTick(false, true, true);
    ASSERT_EQ(both.dropLandings.size(), 2u);
    EXPECT_EQ(both.dropLandings, trapAfterRespawnDraws.dropLandings);
    EXPECT_NE(both.dropLandings, runOneTick(false, true).dropLandings);
}

} // namespace
} // namespace ql::test
