#include <gtest/gtest.h>

#include <memory>

#include "BattleTestSupport.h"
#include "battle/BattleUtilities.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"

namespace ql::test {
namespace {

TEST(BattleUtilitiesTest, ListLookupsAndBlends) {
    EXPECT_EQ(indexOfValueOrBelow({5, 9, 3}, 7), 0);
    EXPECT_EQ(indexOfValueOrBelow({5, 9, 3}, 9), 1);
    EXPECT_EQ(indexOfValueOrBelow({5, 9, 3}, 2), -1);
    EXPECT_EQ(indexOfValueOrBelow({5, 9, 3}, 0), -1);
    EXPECT_EQ(interpolatedPercent(100, 50, 500), 75);
    EXPECT_EQ(interpolatedPercent(0, 0, 300), 100);
    std::vector<std::pair<int32_t, int32_t>> pairs = {{1, 5}, {3, 0}, {1, 7}, {3, 0}};
    EXPECT_EQ(indexOfLargestPair(pairs), 1);
    const auto sorted = drainSortedByPair(pairs);
    EXPECT_TRUE(pairs.empty());
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[2], std::make_pair(1, 7));
}

TEST(BattleUtilitiesTest, ThresholdLookupsAndPairDrains) {
    struct LookupCase {
        std::vector<int32_t> values;
        int32_t v;
        int32_t index;
    };
    const LookupCase lookups[] = {
        {{}, 5, -1},
        {{5, 9, 3}, -4, -1},           // no lookup below 1
        {{5, 9, 3}, 100, 1},
        {{3, 7, 7, 9}, 8, 1},           // the first of the largest values below
        {{9, 3, 5, 5}, 5, 2},           // an equal value beats any below it, the first one wins
        {{4, 9, 2, 4}, 9, 1},
        {{9, 8}, 5, -1},
        {{0, -2}, 1, 0},                // values below 1 still count as below
    };
    for (const LookupCase& c : lookups) {
        EXPECT_EQ(indexOfValueOrBelow(c.values, c.v), c.index) << "v " << c.v << " over " << c.values.size();
    }

    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    struct DrainCase {
        Pairs list;
        int32_t largest;
        Pairs drained;
    };
    const DrainCase drains[] = {
        {{}, -1, {}},
        {{{2, 1}}, 0, {{2, 1}}},
        {{{1, 5}, {3, 0}, {1, 7}, {3, 0}}, 1, {{3, 0}, {3, 0}, {1, 7}, {1, 5}}},
        {{{-1, -2}, {-3, 9}, {-1, 0}, {INT32_MIN, INT32_MAX}}, 2, {{-1, 0}, {-1, -2}, {-3, 9}, {INT32_MIN, INT32_MAX}}},
    };
    for (const DrainCase& c : drains) {
        Pairs list = c.list;
        EXPECT_EQ(indexOfLargestPair(list), c.largest) << c.list.size();
        EXPECT_EQ(drainSortedByPair(list), c.drained) << c.list.size();
        EXPECT_TRUE(list.empty());
    }
}

TEST(BattleUtilitiesTest, DashKindQueriesNeedADash) {
    ObjectRowCache rows;
    std::unique_ptr<GameObject> object(createGameObject(rows.add(characterRow(1))));
    auto& character = static_cast<CharacterObject&>(*object);
    struct Case {
        bool inDash;
        int32_t kind;
        bool kind1, inSet;
    };
    const Case cases[] = {
        {true, 1, true, true},   {false, 1, false, false}, {true, 7, false, true},  {true, 8, false, true},
        {true, 10, false, true}, {false, 10, false, false}, {true, 0, false, false}, {true, 2, false, false},
        {true, 9, false, false}, {true, 11, false, false},
    };
    for (const Case& c : cases) {
        character.inDash = c.inDash;
        character.dashKind = c.kind;
        EXPECT_EQ(isDashKind1(character), c.kind1) << c.inDash << " kind " << c.kind;
        EXPECT_EQ(isDashKindInSet(character), c.inSet) << c.inDash << " kind " << c.kind;
    }
}

TEST(BattleUtilitiesTest, RemovingEntriesWithAnIdTakesEveryOneOutAndKeepsTheOrder) {
    struct Case {
        std::vector<int32_t> ids;
        int32_t id;
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        {{}, 3, {}}, {{1, 2}, 3, {1, 2}}, {{3, 1, 3, 2, 3}, 3, {1, 2}}, {{3, 3}, 3, {}},
    };
    for (const Case& k : cases) {
        std::vector<int32_t> plain = k.ids;
        EXPECT_EQ(removeEntriesWithId(plain, k.id), k.ids.size() - k.left.size());
        EXPECT_EQ(plain, k.left);
        // Entries that carry their id (and own what they hold) go the same way.
        struct Entry {
            int32_t id;
            std::unique_ptr<int32_t> owned;
        };
        std::vector<Entry> entries;
        for (const int32_t id : k.ids) {
            entries.push_back({id, std::make_unique<int32_t>(id * 10)});
        }
        removeEntriesWithId(entries, k.id);
        ASSERT_EQ(entries.size(), k.left.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].id, k.left[i]);
            EXPECT_EQ(*entries[i].owned, k.left[i] * 10);
        }
    }
}

TEST(BattleUtilitiesTest, PercentHealthDamageTakesAShareOfThePlayerCharactersHealth) {
    ObjectRowCache rows;
    struct Case {
        int32_t rowKind;
        bool neutral;
        int32_t percent, minimum;
        bool useBase;
        int32_t up, down, level, expected;
    };
    const Case cases[] = {
        {0, false, 10, 0, true, 0, 0, 0, 300},     // 10 % of the base
        {0, false, 10, 0, false, 0, 0, 0, 75},     // of the base scaled by the health left (1/4)
        {0, false, 10, 0, true, 50, 0, 0, 450},    // raised by half
        {0, false, 10, 0, true, 0, 50, 0, 150},    // lowered by half
        {0, false, 10, 0, true, 0, 0, 500, 500},   // at least the level
        {0, false, 1, 0, true, 0, 0, 0, 30},
        {0, false, 1, 0, false, 0, 0, 0, 8},       // 7.5 rounds up
        {0, true, 10, 40, true, 0, 0, 25, 300},    // a neutral player character still takes its share
        {7, false, 10, 40, true, 0, 0, 25, 300},   // row kind 7: a share too
        {7, false, 10, 0, false, 0, 0, 100, 100},  // at least the level
        {7, true, 10, 40, true, 0, 0, 25, 40},     // a neutral kind 7: the minimum or the level
        {6, false, 10, 40, true, 0, 0, 25, 40},    // any other row kind likewise
        {6, false, 10, 0, true, 100, 0, 25, 50},
    };
    int rowIndex = 0;
    for (const Case& c : cases) {
        const ObjectRow* row = rows.add(characterRow(++rowIndex, c.rowKind, 600, 1000));
        std::unique_ptr<GameObject> object(createGameObject(row));
        auto& target = static_cast<CharacterObject&>(*object);
        target.baseHitPoints = 3000;
        target.maxHitPoints = 4000;
        target.hitPoints = 1000;
        target.owner = -1;
        target.neutral = c.neutral;
        EXPECT_EQ(percentHealthDamage(c.percent, c.minimum, c.useBase, c.up, c.down, c.level, target), c.expected)
            << c.rowKind << " " << c.neutral << " " << c.percent << " " << c.useBase << " " << c.up << " "
            << c.down << " " << c.level;
    }
}

TEST(BattleUtilitiesTest, BotRowsAreDrawnFromAWeightedPool) {
    ObjectRow rows[4];
    std::vector<BotRowCandidate> candidates(4);
    // Row data pointers only identify the rows here.
    const GameData* ids[4] = {reinterpret_cast<const GameData*>(&rows[0]), reinterpret_cast<const GameData*>(&rows[1]),
                              reinterpret_cast<const GameData*>(&rows[2]), reinterpret_cast<const GameData*>(&rows[3])};
    for (int i = 0; i < 4; ++i) {
        candidates[static_cast<size_t>(i)].row = ids[i];
    }
    candidates[0].weightClass = 0;  // 6 copies
    candidates[1].weightClass = 4;  // 2 copies
    candidates[2].unlockLevel = 9;  // locked at level 5
    candidates[3].hidden = true;
    struct Case {
        bool oneCopy;
        std::vector<const GameData*> excluded;
        int32_t poolSize;
    };
    const Case cases[] = {{false, {}, 8}, {true, {}, 2}, {false, {ids[0]}, 2}};
    for (const Case& c : cases) {
        int32_t state = 41;
        int32_t replay = 41;
        const GameData* picked = pickBotCharacterRow(state, c.oneCopy, c.excluded, 5, candidates);
        const int32_t slot = BattleRandom::next(replay, c.poolSize);
        EXPECT_EQ(state, replay);
        if (c.excluded.empty() && !c.oneCopy) {
            EXPECT_EQ(picked, slot < 6 ? ids[0] : ids[1]);
        }
        EXPECT_NE(picked, ids[2]);
        EXPECT_NE(picked, ids[3]);
    }
    int32_t untouched = 7;
    EXPECT_EQ(pickBotCharacterRow(untouched, false, {ids[0], ids[1]}, 5, candidates), nullptr);
    EXPECT_EQ(untouched, 7);
    // At level 8 the locked row (unlock level 9 <= 8 + 1) joins the pool.
    int32_t state = 3;
    bool sawLocked = false;
    for (int i = 0; i < 50; ++i) {
        sawLocked = sawLocked || pickBotCharacterRow(state, true, {}, 8, candidates) == ids[2];
    }
    EXPECT_TRUE(sawLocked);
}

// A muzzle stands `reach` along the line and `side` across it, left for a positive turn of the line.
TEST(BattleUtilitiesTest, AMuzzleStandsAlongTheLineAndToItsSide) {
    const struct {
        int32_t x, y, farX, farY;
        bool left;
        int32_t reach, side, px, py;
    } cases[] = {
        {0, 0, 1000, 0, true, 100, 30, 100, 30},       {0, 0, 1000, 0, false, 100, 30, 100, -30},
        {600, 900, 600, 1900, true, 200, 50, 550, 1100}, {600, 900, 600, -100, true, 200, 50, 650, 700},
        {0, 0, 300, 400, true, 500, 0, 300, 400},      {0, 0, 300, 400, false, 0, 100, 80, -60},
        {0, 0, 866, 500, true, 300, 0, 260, 150},      {0, 0, 866, 500, true, 0, 100, -50, 87}, // length 999.98
        {70, 80, 70, 80, true, 100, 30, 70, 80}, // a line of no length: the start
        {0, 0, 2147483647, 0, true, 2147483647, 0, 2147483647, 0},
    };
    for (const auto& c : cases) {
        const IntPoint p = findMuzzlePoint(c.x, c.y, c.farX, c.farY, c.left, c.reach, c.side);
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y << " -> " << c.farX << "," << c.farY;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y << " -> " << c.farX << "," << c.farY;
    }
}

TEST(BattleModeUpdatesTest, DamageBurstAndItsWindow) {
    struct Case {
        std::vector<int32_t> window;
        int32_t burst;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},
        {{0, 100, 0, 0}, 100 * 20 / 20},       // one slot: first = last = 1, end = 2
        {{50, 0, 50, 0, 50}, 20 * 150 / 20},   // last = 3 (before the last positive), end = 4: all three
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Battle::damageBurstValue(c.window), c.burst);
    }
    Battle battle(8, 13, 1);
    ObjectRow row = characterRow(1);
    battle.addPlayer(makePlayer(0, false, &row));
    BattlePlayer& player = *battle.getPlayer(0);
    player.addModeDamage(300);
    battle.updateDamageWindow(player);
    EXPECT_EQ(player.damageWindow.size(), 120u);
    EXPECT_EQ(player.damageWindow[0], 300);
    EXPECT_TRUE(player.damageWindowActive);
    for (int i = 0; i < 59; ++i) {
        battle.updateDamageWindow(player);
    }
    EXPECT_TRUE(player.damageWindowActive);
    battle.updateDamageWindow(player); // the 60th quiet tick ends the burst
    EXPECT_FALSE(player.damageWindowActive);
    EXPECT_EQ(Battle::damageBurstValue(player.damageWindow), 0);
}

TEST(BattleModeUpdatesTest, AwardsBeforeTick600TakeFromTheMeters) {
    TileKindSet kinds = testKinds();
    Battle battle(6, 6, getModePlayerCount(6));
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    ObjectRow row = characterRow(1);
    battle.addPlayer(makePlayer(0, false, &row));
    battle.addPlayer(makePlayer(1, true, &row));
    battle.placeCharacter(0, &row, 1500, 1500);
    battle.placeCharacter(1, &row, 1500, 2100);
    battle.getPlayer(0)->addToCounter(1000);
    for (int i = 0; i < 6; ++i) {
        battle.updateAwards();
    }
    EXPECT_EQ(battle.getPlayer(0)->meter, 700);
    EXPECT_EQ(battle.getPlayer(1)->meter, 0);
    EXPECT_EQ(battle.getPlayer(0)->meterPeak, 1000);
    // From tick 600 two enemies in the open close to each other score: full health, no ability ready.
    battle.tick = 600;
    EXPECT_EQ(battle.engagementScore(*battle.getPlayerCharacter(0)), 200);
    battle.getPlayerCharacter(0)->hitPoints = 100;
    EXPECT_EQ(battle.engagementScore(*battle.getPlayerCharacter(0)), 50);
}

TEST(BattleModeUpdatesTest, AnEnemyInABushCountsForTheEngagementOnlyWhileRemembered) {
    TileKindSet kinds = testKinds();
    Battle battle(6, 6, getModePlayerCount(6));
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    ObjectRow row = characterRow(1);
    battle.addPlayer(makePlayer(0, false, &row));
    battle.addPlayer(makePlayer(1, true, &row));
    CharacterObject* seeker = battle.placeCharacter(0, &row, 1350, 2850);
    CharacterObject* hidden = battle.placeCharacter(1, &row, 1350, 3750); // the bush three tiles below
    battle.tick = 600;
    EXPECT_EQ(battle.engagementScore(*seeker), 0);
    seeker->knownEnemies.push_back(hidden); // seen a moment ago
    EXPECT_EQ(battle.engagementScore(*seeker), 200);
    EXPECT_EQ(battle.engagementScore(*hidden), 200); // the one in the bush sees its seeker in the open
    seeker->knownEnemies.clear();
    EXPECT_EQ(battle.engagementScore(*hidden), 0);   // but is not seen back
}

TEST(BattleModeUpdatesTest, Mode13PlacesOneObjectPerMarkerTileOnce) {
    TileKindSet kinds = testKinds();
    Battle battle(8, 13, 1);
    ASSERT_TRUE(battle.loadTileMap(kinds, "0...\n..2.\n0...\n", {}));
    ObjectRow crate = otherRow(18, 1);
    ObjectRow tower = characterRow(2, 6);
    tower.startAngle = 45;
    battle.mapObjectRows[0] = &crate;
    battle.mapObjectRows[1] = &tower;
    battle.tick = 7;
    battle.placeMapObjects();
    EXPECT_EQ(battle.objects.objects().size(), 3u);
    EXPECT_EQ(battle.placedTiles, (std::vector<int32_t>{0, 8, 6}));
    // The tower stands at its tile's centre facing its row's start angle, stamped with the tick.
    const auto* placedTower = static_cast<const CharacterObject*>(battle.objects.findPositiveId(battle.placedIds[2]));
    ASSERT_NE(placedTower, nullptr);
    EXPECT_EQ(placedTower->x, tileCentre(2));
    EXPECT_EQ(placedTower->facingAngle, 45);
    EXPECT_EQ(placedTower->spawnTick, 7);
    EXPECT_EQ(placedTower->team, 1);
    battle.placeMapObjects();
    EXPECT_EQ(battle.objects.objects().size(), 3u);
    // A removed object frees its tile for the next placement.
    battle.removePlacedObject(battle.placedIds[0]);
    EXPECT_EQ(battle.placedTiles, (std::vector<int32_t>{8, 6}));
}

TEST(BattleModeUpdatesTest, ADestroyedPlacedObjectsTileIsFilledAgainAfterTheCountdown) {
    struct Case {
        int32_t mode;
        std::vector<int32_t> tilesAfterRemoval; // mode 14 keeps the tile and flags its object
        int32_t countdown;
    };
    const Case cases[] = {{13, {8, 6}, 80}, {14, {0, 8, 6}, -1}}; // mode 14: the countdown only counts on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TileKindSet kinds = testKinds();
        Battle battle(localVariantOfMode(c.mode), c.mode, 1);
        ASSERT_TRUE(battle.loadTileMap(kinds, "0...\n..2.\n0...\n", {}));
        ObjectRow crate = otherRow(18, 1);
        ObjectRow tower = characterRow(2, 6);
        battle.mapObjectRows[0] = &crate;
        battle.mapObjectRows[1] = &tower;
        battle.placeMapObjects();
        ASSERT_EQ(battle.placedIds.size(), 3u);
        battle.removePlacedObject(battle.placedIds[0]);
        EXPECT_EQ(battle.placedTiles, c.tilesAfterRemoval);
        EXPECT_EQ(battle.placementCountdown, c.countdown);
        EXPECT_EQ(battle.placedFlags[0], c.mode == 14 ? 1 : 0);
    }
    // Mode 13: the freed tile waits 79 placements, the 80th refills it (and only it).
    TileKindSet kinds = testKinds();
    Battle battle(8, 13, 1);
    ASSERT_TRUE(battle.loadTileMap(kinds, "0...\n..2.\n0...\n", {}));
    ObjectRow crate = otherRow(18, 1);
    battle.mapObjectRows[0] = &crate;
    battle.placeMapObjects();
    battle.removePlacedObject(battle.placedIds[0]);
    for (int i = 0; i < 79; ++i) {
        battle.placeMapObjects();
    }
    EXPECT_EQ(battle.placedTiles, (std::vector<int32_t>{8}));
    battle.placeMapObjects();
    EXPECT_EQ(battle.placedTiles, (std::vector<int32_t>{8, 0}));
}

TEST(BattleModeUpdatesTest, AnAttackThatFliesOverWallsEngagesAcrossAWall) {
    // Two enemies in a column beside the edge of a wall cell near the far one: the line probe of 100 units
    // passes beside the wall, the clear path between the two does not.
    TileKindSet kinds = testKinds();
    std::string text = openText(9, 9);
    text[static_cast<size_t>(7 * 10 + 2)] = '#';
    const int32_t x = 890;
    for (bool overWalls : {false, true}) {
        SCOPED_TRACE(overWalls);
        Battle battle(6, 6, getModePlayerCount(6));
        ObjectRowCache rows;
        battle.rowCache = &rows;
        ASSERT_TRUE(battle.loadTileMap(kinds, text, {}));
        ObjectRow shot = otherRow(6, 1, 0);
        shot.fliesOverWalls = overWalls;
        const ObjectRow* shotRow = rows.add(shot);
        ObjectRow row = characterRow(1);
        row.projectileId = shotRow->globalId;
        const ObjectRow* fighter = rows.add(row);
        battle.addPlayer(makePlayer(0, false, fighter));
        battle.addPlayer(makePlayer(1, true, fighter));
        CharacterObject* a = battle.placeCharacter(0, fighter, x, 750);
        CharacterObject* b = battle.placeCharacter(1, fighter, x, 2550);
        ASSERT_NE(a->attackRow(), nullptr);
        ASSERT_TRUE(battle.tileMap.isLineClearToArea(a->x, a->y, b->x, b->y, 100));
        ASSERT_FALSE(battle.tileMap.isLineClear(a->x, a->y, b->x, b->y));
        a->knownEnemies.push_back(b); // each remembers the other: sight is not what is tested here
        b->knownEnemies.push_back(a);
        battle.tick = 600;
        EXPECT_EQ(battle.engagementScore(*a), overWalls ? 150 : 0); // full health, the middle band
    }
}

} // namespace
} // namespace ql::test
