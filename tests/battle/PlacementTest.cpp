#include <gtest/gtest.h>

#include <set>

#include "BattleTestSupport.h"
#include "TestSupport.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"

// The population of a battle: bots filling the mode's slots, the first placement on the marker tiles,
// the placement draws of map objects, and respawns beside a teammate.

namespace ql::test {
namespace {

// A 9 x 11 arena: team 0 markers '1' at the bottom, the others' '2' at the top, two object markers '4'
// (one of them beside a team-0 marker).
std::string smallArena() {
    return "#########\n"
           "#..2.2..#\n"
           "#.......#\n"
           "#.4.....#\n"
           "#.......#\n"
           "#.......#\n"
           "#.......#\n"
           "#.......#\n"
           "#...4...#\n"
           "#..1.1..#\n"
           "#########\n";
}

TEST(PlacementTest, TheFirstPlacementPutsEachTeamOnItsMarkersInOrderAndTheExtraObjectInTheCentre) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    const ObjectRow* spawner = rows.add(otherRow(18, 1, 5));
    Battle battle(1, 0, 4); // variant 1, mode 0: one extra object
    battle.setSeed(7);
    ASSERT_TRUE(battle.loadTileMap(kinds, smallArena(), {}));
    battle.extraObjectRow = spawner;
    Loadout loadout;
    loadout.character = knight;
    for (const int team : {0, 1, 0, 1}) {
        ASSERT_NE(battle.addPlayer(0, loadout, team, String("p"), false), nullptr);
    }
    // Not placed before the first placement.
    EXPECT_EQ(battle.getPlayerCharacter(0)->x, GameObject::kUnplaced);
    battle.setupInitialPlacement(false, {}, 1, 0);
    struct Expected {
        int column, row, facing;
    };
    const Expected expected[] = {{3, 9, 270}, {3, 1, 90}, {5, 9, 270}, {5, 1, 90}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CharacterObject* c = battle.getPlayerCharacter(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->x, expected[i].column * 300 + 150);
        EXPECT_EQ(c->y, expected[i].row * 300 + 150);
        EXPECT_EQ(c->facingAngle, expected[i].facing);
        EXPECT_TRUE(battle.getPlayer(i)->spawnPositionSet);
    }
    ASSERT_EQ(battle.objects.type3Objects().size(), 1u);
    const GameObject* extra = battle.objects.type3Objects().front();
    EXPECT_EQ(extra->x, 4 * 300 + 150); // centre tile: width x (height / 2) + width / 2
    EXPECT_EQ(extra->y, 5 * 300 + 150);
    EXPECT_EQ(extra->owner, -1);
    EXPECT_EQ(extra->team, -1);
}

TEST(PlacementTest, MarkerObjectsAreDrawnAwayFromThePlayersStartPositions) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    const ObjectRow* crate = rows.add(otherRow(18, 2, 7));
    for (const uint32_t seed : {1u, 2u, 3u, 40u, 41u}) {
        SCOPED_TRACE(seed);
        Battle battle(1, 1, 2); // mode 1: no extra object; 4 + next(5) marker objects, at most the 2 markers
        battle.setSeed(seed);
        ASSERT_TRUE(battle.loadTileMap(kinds, smallArena(), {}));
        battle.markerObjectRow = crate;
        Loadout loadout;
        loadout.character = knight;
        battle.addPlayer(0, loadout, 0, String("a"), true);
        battle.addPlayer(0, loadout, 1, String("b"), true);
        battle.setupInitialPlacement(false, {}, 1, 0);
        // Two objects: the one beside the player's start (4,8 is 300 units from 3,9 diagonally: 424 > 300)
        // may be taken; both markers are at least 300 units from every start, so both are used, and the
        // second draw keeps 150 units from the first object.
        const auto& placed = battle.objects.type3Objects();
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_NE(placed[0]->x * 100000 + placed[0]->y, placed[1]->x * 100000 + placed[1]->y);
    }
    // Direct draws: a marker within the minimum distance of a player's start is never returned while
    // another one qualifies.
    Battle battle(1, 1, 2);
    battle.setSeed(11);
    ASSERT_TRUE(battle.loadTileMap(kinds, smallArena(), {}));
    Loadout loadout;
    loadout.character = knight;
    battle.addPlayer(0, loadout, 0, String("a"), true);
    const std::vector<IntPoint> starts = {{4 * 300 + 150, 9 * 300 + 150}}; // next to the marker at (4, 8)
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(battle.pickPlacementTile('4', 1, starts, 400, 0, 0), 3 * 9 + 2);
    }
    // The half rules: the lower half (row >= height / 2 + 2) has only the marker at (4, 8); the upper
    // half (row <= height / 2 - 2) only the one at (2, 3).
    EXPECT_EQ(battle.pickPlacementTile('4', 0, starts, 400, 0, 1), 8 * 9 + 4);
    EXPECT_EQ(battle.pickPlacementTile('4', 0, starts, 400, 0, 2), 3 * 9 + 2);
    // A margin of 3 tiles excludes both markers: the last draw is used all the same.
    const int32_t unfit = battle.pickPlacementTile('4', 0, starts, 400, 3, 0);
    EXPECT_TRUE(unfit == 8 * 9 + 4 || unfit == 3 * 9 + 2) << unfit;
    EXPECT_EQ(battle.pickPlacementTile('9', 0, starts, 400, 0, 0), -1); // no such marker
}

TEST(PlacementTest, ARespawnBesideATeammateMovesOffABlockedSubTileToTheNearestFreeOne) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    Battle battle(7, 10, 3);
    ASSERT_TRUE(battle.loadTileMap(kinds,
                                   "#######\n"
                                   "#.....#\n"
                                   "#.###.#\n"
                                   "#.###.#\n"
                                   "#.....#\n"
                                   "#######\n",
                                   {}));
    Loadout loadout;
    loadout.character = knight;
    battle.addPlayer(0, loadout, 0, String("a"), true);
    CharacterObject* anchor = battle.getPlayerCharacter(0);
    ASSERT_NE(anchor, nullptr);
    // On an open tile: its own tile.
    anchor->setPosition(1 * 300 + 150, 1 * 300 + 150, 0);
    EXPECT_EQ(battle.spawnTileNear(*anchor), 1 * 7 + 1);
    EXPECT_FALSE(isNearBlockedSubtile(4, 4, 1, battle.tileMap, anchor->spawnSizeClass()));
    // Inside the wall block (column 3, row 2): the nearest free sub-tile is in the open ring, one tile up.
    anchor->setPosition(3 * 300 + 150, 2 * 300 + 50, 0);
    EXPECT_TRUE(isNearBlockedSubtile(anchor->x / 100, anchor->y / 100, 1, battle.tileMap, anchor->spawnSizeClass()));
    const int32_t tile = battle.spawnTileNear(*anchor);
    EXPECT_EQ(tile, 1 * 7 + 3);
    const TileCell* cell = battle.tileMap.cellAtIndex(tile);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->tile->blocksMovement);
}

TEST(PlacementTest, LoadoutLevelsFormsAndBotGear) {
    ObjectRowCache rows;
    ObjectRow formRow = characterRow(1, 11);
    formRow.abilities[0].globalId = 20 * 1000000 + 1;
    formRow.abilities[0].type = 2; // not an attack: the character's super, whose row names the forms
    formRow.abilities[0].alternateForms[0] = 20 * 1000000 + 2;
    formRow.abilities[0].alternateForms[1] = 20 * 1000000 + 3;
    const ObjectRow* shifter = rows.add(formRow);
    Battle battle(1, 1, 4);
    battle.setSeed(5);
    const TileKindSet kinds = testKinds();
    ASSERT_TRUE(battle.loadTileMap(kinds, openText(9, 9), {}));
    for (const int level : {1, 4, 9}) { // (0 + 3 + 8) / 3 = 3.67: rounds to 4
        Loadout loadout;
        loadout.character = shifter;
        loadout.perk.level = level;
        ASSERT_NE(battle.addPlayer(0, loadout, -1, String("p"), false), nullptr);
    }
    EXPECT_EQ(battle.averageLoadoutLevel(), 4);
    // Row kind 11: each character took its base form or one of the two alternates.
    std::set<int32_t> forms;
    for (int i = 0; i < 3; ++i) {
        const int32_t form = battle.getPlayerCharacter(i)->currentForm;
        EXPECT_TRUE(form == formRow.abilities[0].globalId || form == formRow.abilities[0].alternateForms[0] ||
                    form == formRow.abilities[0].alternateForms[1])
            << form;
        forms.insert(form);
    }
    EXPECT_EQ(battle.getPlayer(2)->team, 2); // team -1: a team of its own
    // Bot gear: none unless the switch is on; then level 11.
    Loadout gear;
    EXPECT_FALSE(battle.makeBotPerkHolder(shifter, gear));
    battle.botGear = true;
    EXPECT_TRUE(battle.makeBotPerkHolder(shifter, gear));
    EXPECT_EQ(gear.perk.level, 11);
}

class BotPopulationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

TEST_F(BotPopulationTest, BotsFillTheModesSlotsByItsRules) {
    const TileKindSet kinds = testKinds();
    struct Case {
        int variant;
        int mode;
        int slots;
        int humanTeam; // -1: no human entry
        std::vector<int> teams;
    };
    const Case cases[] = {
        {1, 1, 6, -1, {0, 0, 0, 1, 1, 1}}, // variant 1: the first half of the slots team 0
        {1, 1, 6, 1, {1, 0, 0, 0, 1, 1}},  // a human of team 1 takes one of team 1's slots
        {4, 2, 4, -1, {0, 1, 2, 3}},       // other variants: a team each
        {1, 7, 4, -1, {0, 1, 0, 1}},       // mode 7: alternating up to half each
        {1, 12, 6, 0, {0}},                // mode 12: one player, who is there already
        {1, 12, 6, -1, {1}},               // (slot 0 of one is team 1's)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " human " << c.humanTeam);
        ObjectRowCache rows;
        Battle battle(c.variant, c.mode, c.slots);
        battle.rowCache = &rows;
        battle.setSeed(3);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.botCandidates = botCandidatesFromTables();
        if (c.humanTeam >= 0) {
            Loadout loadout;
            loadout.character = rows.fromData(DataTables::getTable(16)->findByNameSilent(String("knight")));
            ASSERT_NE(battle.addPlayer(77, loadout, c.humanTeam, String("human"), false), nullptr);
        }
        battle.addBots({}, 1, 0);
        std::vector<int> teams;
        for (int i = 0; i < battle.playerCount; ++i) {
            teams.push_back(battle.getPlayer(i)->team);
            if (battle.getPlayer(i)->isBot) {
                EXPECT_EQ(battle.getPlayer(i)->accountId, 0u);
                EXPECT_NE(battle.getPlayerCharacter(i), nullptr);
            }
        }
        EXPECT_EQ(teams, c.teams);
    }
    // Teammates play different rows while the candidates allow it; the excluded row is never drawn.
    ObjectRowCache rows;
    Battle battle(1, 1, 4);
    battle.rowCache = &rows;
    battle.setSeed(9);
    ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
    battle.botCandidates = botCandidatesFromTables();
    ASSERT_GE(battle.botCandidates.size(), 2u);
    std::vector<const GameData*> allowed;
    for (const BotRowCandidate& c : battle.botCandidates) {
        if (c.allowedForBots) {
            allowed.push_back(c.row);
        }
    }
    ASSERT_EQ(allowed.size(), 3u); // the archer, the knight and the mage
    battle.setupInitialPlacement(true, {}, 1, 0);
    ASSERT_EQ(battle.playerCount, 4);
    for (int team = 0; team < 2; ++team) {
        const ObjectRow* a = battle.getPlayer(team * 2)->currentLoadoutEntry()->character;
        const ObjectRow* b = battle.getPlayer(team * 2 + 1)->currentLoadoutEntry()->character;
        EXPECT_NE(a->data, b->data);
        EXPECT_NE(battle.getPlayerCharacter(team * 2)->x, GameObject::kUnplaced); // placed too
    }
    // With every row but one excluded, every bot plays that one (the repeated draws give up after 100).
    Battle narrowed(1, 1, 4);
    narrowed.rowCache = &rows;
    narrowed.setSeed(9);
    narrowed.botCandidates = battle.botCandidates;
    EXPECT_EQ(narrowed.addBots({allowed[0], allowed[2]}, 1, 0), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(narrowed.getPlayer(i)->currentLoadoutEntry()->character->data, allowed[1]);
    }
    // No candidate at all: no bot.
    Battle empty(1, 1, 4);
    empty.rowCache = &rows;
    EXPECT_EQ(empty.addBots({}, 1, 0), 0);
    EXPECT_EQ(empty.playerCount, 0);
}

} // namespace
} // namespace ql::test
