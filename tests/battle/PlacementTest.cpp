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
#include "data/rows/Table22Data.h"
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
    ObjectRow knightRow = characterRow(1);
    knightRow.startAngle = 200; // each team's characters face it
    const ObjectRow* knight = rows.add(knightRow);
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
    const Expected expected[] = {{3, 9, 200}, {3, 1, 200}, {5, 9, 200}, {5, 1, 200}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CharacterObject* c = battle.getPlayerCharacter(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->x, expected[i].column * 300 + 150);
        EXPECT_EQ(c->y, expected[i].row * 300 + 150);
        EXPECT_EQ(c->facingAngle, expected[i].facing);
        // Placed, not respawned: no spawn point is chosen, so the position count the snapshots carry is 0.
        EXPECT_FALSE(battle.getPlayer(i)->spawnPositionSet);
        EXPECT_EQ(battle.getPlayer(i)->positionUpdates, 0);
        EXPECT_EQ(battle.getPlayer(i)->viewX, c->x);
    }
    ASSERT_EQ(battle.objects.type3Objects().size(), 1u);
    const GameObject* extra = battle.objects.type3Objects().front();
    EXPECT_EQ(extra->x, 4 * 300 + 150); // centre tile: width x (height / 2) + width / 2
    EXPECT_EQ(extra->y, 5 * 300 + 150);
    EXPECT_EQ(extra->owner, -1);
    EXPECT_EQ(extra->team, -1);
}

TEST(PlacementTest, AnExtraCharacterFacesZeroWhateverItsRowsAngle) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    ObjectRow towerRow = characterRow(2, 2, 0, 3000);
    towerRow.startAngle = 90;
    Battle battle(1, 0, 4);
    ASSERT_TRUE(battle.loadTileMap(kinds, smallArena(), {}));
    battle.extraObjectRow = rows.add(towerRow);
    Loadout loadout;
    loadout.character = knight;
    for (const int team : {0, 1}) {
        ASSERT_NE(battle.addPlayer(0, loadout, team, String("p"), false), nullptr);
    }
    battle.setupInitialPlacement(false, {}, 1, 0);
    const CharacterObject* tower = nullptr;
    for (const CharacterObject* object : battle.objects.characters()) {
        if (object->row == battle.extraObjectRow) {
            tower = object;
        }
    }
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->facingAngle, 0);
    EXPECT_EQ(battle.getPlayerCharacter(0)->facingAngle, 0); // the knight's row angle, 0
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
    // With gear the bot takes the row's two gear rows and its items, unless the items are left out.
    ObjectRow geared = characterRow(2);
    geared.gearRowIds[0] = 62 * 1000000 + 3;
    geared.gearRowIds[1] = 62 * 1000000 + 4;
    geared.itemRowIds[0] = 29 * 1000000 + 1;
    const ObjectRow* gearedRow = rows.add(geared);
    ASSERT_TRUE(battle.makeBotPerkHolder(gearedRow, gear));
    EXPECT_EQ(gear.perk.gearRows[0], geared.gearRowIds[0]);
    EXPECT_EQ(gear.perk.gearRows[1], geared.gearRowIds[1]);
    EXPECT_EQ(gear.itemRows, std::vector<int32_t>{geared.itemRowIds[0]});
    battle.botGearWithoutItems = true;
    ASSERT_TRUE(battle.makeBotPerkHolder(gearedRow, gear));
    EXPECT_EQ(gear.perk.gearRows[1], geared.gearRowIds[1]);
    EXPECT_TRUE(gear.itemRows.empty());
}

TEST(PlacementTest, TheLoadoutsPerkAndTheModesBalanceShapeTheNewCharacter) {
    struct Case {
        const char* what;
        int32_t level, perkType, value1, value2;
        int32_t rowKind;
        bool balanced; // the battle's mode is in the balance settings' mask
        int32_t hitPoints, bonusDamage, modeTotal, perkEffect; // perkEffect: the type of the one effect, 0 none
        bool hasPerk;
        int32_t perkValue0;
    };
    // A 2,000-point row: each level above 1 adds 100. Balance: 30 damage, 200 per mille of the level
    // factor (L x 50 + 950) and 10 % of the maximum as hit points.
    const Case cases[] = {
        {"no perk", 1, -1, 0, 0, 0, false, 2000, 0, 0, 0, false, 0},
        {"level 5", 5, -1, 0, 0, 0, false, 2400, 0, 0, 0, false, 0},
        {"values", 1, 28, 7, 9, 0, false, 2000, 0, 0, 0, true, 7},
        {"total", 1, 29, 40, 0, 0, false, 2000, 0, 40, 0, true, 0},
        {"hit points", 1, 51, 300, 0, 0, false, 2300, 0, 0, 0, true, 0},
        {"effect", 1, 77, 500, 250, 0, false, 2000, 0, 0, 77, true, 0},
        {"out of range", 1, 160, 5, 0, 0, false, 2000, 0, 0, 0, true, 0},
        {"balanced", 5, -1, 0, 0, 0, true, 2400 + 1200 * 200 / 1000 + 240, 30, 0, 0, false, 0},
        {"balanced kind 2", 5, -1, 0, 0, 2, true, 2400, 30, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRowCache rows;
        Battle battle(1, 1, 2);
        const TileKindSet kinds = testKinds();
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(9, 9), {}));
        battle.config.balanceAmount = 30;
        battle.config.balancePercentA = 200;
        battle.config.balancePercentB = 10;
        battle.config.balanceModeMask = c.balanced ? 1 << 1 : 1 << 2;
        Loadout loadout;
        loadout.character = rows.add(characterRow(1, c.rowKind, 600, 2000));
        loadout.perk.level = c.level;
        loadout.perk.perkType = c.perkType;
        loadout.perk.values[0] = c.value1;
        loadout.perk.values[1] = c.value2;
        ASSERT_NE(battle.addPlayer(0, loadout, 0, String("p"), false), nullptr);
        const CharacterObject* character = battle.getPlayerCharacter(0);
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->maxHitPoints, c.hitPoints);
        EXPECT_EQ(character->hitPoints, c.hitPoints);
        EXPECT_EQ(character->bonusDamage, c.bonusDamage);
        EXPECT_EQ(character->modeTotal, c.modeTotal);
        EXPECT_EQ(character->hasPerkRow, c.hasPerk);
        EXPECT_EQ(character->perkValues[0], c.perkValue0);
        ASSERT_EQ(character->perkEffects.size(), c.perkEffect != 0 ? 1u : 0u);
        if (c.perkEffect != 0) {
            EXPECT_EQ(character->perkEffects[0].type, c.perkEffect);
        }
    }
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
        {1, 24, 2, 0, {0, 1}},             // mode 24: the bot takes the side the first player left free
        {1, 24, 2, 1, {1, 0}},
        {1, 24, 2, -1, {0, 1}},            // bots alone: both sides filled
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
                // A mode-24 bot brings three characters.
                EXPECT_EQ(battle.getPlayer(i)->loadouts.size(), c.mode == 24 ? 3u : 1u);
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

// Variants 3 and 7 run the settings row's update operations after adding their bots: its parsed amounts
// are read from its cell again. Other variants leave the row as it is.
TEST_F(BotPopulationTest, VariantsThreeAndSevenRefreshTheSettingsRowAfterTheirBots) {
    const TileKindSet kinds = testKinds();
    auto* settings = static_cast<Table22Data*>(DataTables::getTable(22)->rowAt(0));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->amountsOfTable05Rows.count(), 2); // "gold;100;gems;5"
    for (const int variant : {3, 7, 1, 4}) {
        SCOPED_TRACE(variant);
        settings->amountsOfTable05Rows.resize(0);
        ObjectRowCache rows;
        Battle battle(variant, 1, 4);
        battle.rowCache = &rows;
        battle.setSeed(3);
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.botCandidates = botCandidatesFromTables();
        battle.settingsRow = settings;
        battle.addBots({}, 1, 0);
        const bool refreshes = variant == 3 || variant == 7;
        ASSERT_EQ(settings->amountsOfTable05Rows.count(), refreshes ? 2 : 0);
        if (refreshes) {
            EXPECT_EQ(settings->amountsOfTable05Rows[1].amount, 5);
        }
    }
    // Without a settings row nothing is refreshed (and nothing fails).
    Battle bare(3, 1, 4);
    bare.refreshSettingsRow();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Two or three players on the small arena after the first placement; `kill` takes a character out and
// steps until the upkeep has seen it go.
struct SpawnArena {
    TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = nullptr;
    std::unique_ptr<Battle> battle;

    SpawnArena(int32_t variant, int32_t mode, const std::vector<int>& teams, const ObjectRow& row = characterRow(1)) {
        knight = rows.add(row);
        battle = std::make_unique<Battle>(variant, mode, static_cast<int32_t>(teams.size()));
        battle->setSeed(3);
        battle->startDelayActive = false;
        EXPECT_TRUE(battle->loadTileMap(kinds, smallArena(), {}));
        ObjectRow beacon = otherRow(17, 1, 18);
        beacon.durationMs = 2000;
        battle->spawnEffectRow = rows.add(beacon);
        Loadout loadout;
        loadout.character = knight;
        for (const int team : teams) {
            EXPECT_NE(battle->addPlayer(0, loadout, team, String("p"), false), nullptr);
        }
        battle->setupInitialPlacement(false, {}, 1, 0);
    }
    void step() {
        battle->beginInputFrame();
        battle->step(nullptr, nullptr);
    }
    bool queued(int index) const {
        const auto& q = battle->respawnQueue;
        return std::find(q.begin(), q.end(), battle->getPlayer(index)) != q.end();
    }
    void kill(int index) {
        CharacterObject* c = battle->getPlayerCharacter(index);
        ASSERT_NE(c, nullptr);
        c->spawnProtected = false;
        battle->dealDamage(*c, c->hitPoints * 10, 0, battle->getPlayer(0)->team);
        for (int i = 0; i < 20 && battle->getPlayer(index)->alive; ++i) {
            step();
        }
        ASSERT_FALSE(battle->getPlayer(index)->alive);
    }
    int beacons(int owner) const {
        int n = 0;
        for (const GameObject* o : battle->objects.objects()) {
            n += o->row == battle->spawnEffectRow && o->owner == owner ? 1 : 0;
        }
        return n;
    }
};

TEST(RespawnTest, ThePointIsChosenAndMarkedTwoSecondsBeforeTheReturnOnTheTeamsMarkers) {
    SpawnArena arena(1, 0, {0, 1}); // mode 0: five seconds
    arena.battle->getPlayer(1)->addStat(kStatKillStreak, 3, 0);
    arena.kill(1);
    const BattlePlayer& player = *arena.battle->getPlayer(1);
    const int32_t death = player.deathTick;
    ASSERT_EQ(death, arena.battle->getTick() - 1); // noted by the upkeep of the tick it went
    int32_t queuedAt = -1;
    int32_t backAt = -1;
    while (backAt < 0 && arena.battle->getTick() < death + 200) {
        const int32_t t = arena.battle->getTick();
        arena.step();
        if (queuedAt < 0 && arena.queued(1)) {
            queuedAt = t;
            EXPECT_EQ(arena.beacons(1), 1);
            EXPECT_TRUE(player.spawnPositionSet);
            EXPECT_EQ(player.viewY, tileCentre(1)); // a '2' marker of the top row
        }
        if (player.alive) {
            backAt = t;
        }
    }
    EXPECT_EQ(queuedAt, death + 60);
    EXPECT_EQ(backAt, death + 100);
    EXPECT_FALSE(arena.queued(1));
    const CharacterObject* back = arena.battle->getPlayerCharacter(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->y, tileCentre(1));
    EXPECT_TRUE(back->x == tileCentre(3) || back->x == tileCentre(5)) << back->x;
    EXPECT_TRUE(back->spawnProtected);
    EXPECT_EQ(player.statValue(kStatKillStreak, 0), 0);
    EXPECT_FALSE(player.spawnPositionSet);
}

TEST(RespawnTest, AnEntryListedToAdvanceItsLoadoutAdvancesOnceAndLeavesTheListWholly) {
    SpawnArena arena(1, 0, {0, 1});
    BattlePlayer& player = *arena.battle->getPlayer(1);
    player.loadouts.push_back(player.loadouts[0]);
    player.loadouts.push_back(player.loadouts[0]);
    arena.battle->loadoutAdvanceIds = {1, 0, 1};
    arena.kill(1);
    for (int i = 0; i < 200 && !player.alive; ++i) {
        arena.step();
    }
    ASSERT_TRUE(player.alive);
    EXPECT_EQ(player.currentLoadout, 1);
    EXPECT_EQ(arena.battle->loadoutAdvanceIds, std::vector<int32_t>{0});
}

TEST(RespawnTest, TheRevivalPerkBringsAFallenPlayerBackOnceWhereItFellWithItsShareOfHitPoints) {
    SpawnArena arena(6, 6, {0, 1, 2}); // mode 6: no respawns
    BattlePlayer& player = *arena.battle->getPlayer(1);
    player.loadouts[0].perk.perkType = 65;
    player.loadouts[0].perk.values[0] = 40;
    player.refreshLoadout();
    CharacterObject* first = arena.battle->getPlayerCharacter(1);
    first->setPosition(tileCentre(4), tileCentre(5), 0);
    arena.step();
    arena.kill(1);
    EXPECT_TRUE(player.isAwaitingReturn());
    const int32_t fell = arena.battle->getTick();
    while (!player.alive && arena.battle->getTick() < fell + 100) {
        arena.step();
    }
    ASSERT_TRUE(player.alive);
    EXPECT_EQ(arena.battle->getTick(), fell + 41); // chosen at once, back 40 ticks later
    const CharacterObject* back = arena.battle->getPlayerCharacter(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, tileCentre(4));
    EXPECT_EQ(back->y, tileCentre(5));
    EXPECT_EQ(back->hitPoints, back->maxHitPoints * 40 / 100);
    EXPECT_TRUE(player.noRespawn);
    EXPECT_EQ(arena.beacons(1), 1);
    arena.kill(1);
    EXPECT_FALSE(player.isAwaitingReturn());
    for (int i = 0; i < 200; ++i) {
        arena.step();
    }
    EXPECT_FALSE(player.alive);
    EXPECT_FALSE(arena.queued(1));
}

TEST(RespawnTest, TheReturningCharacterFacesItsRowsAngleWaitsForItsSuperAndTakesBackWhatItsPlayerLeft) {
    struct Case {
        const char* what;
        int32_t startAngle;  // the row's
        int32_t roundPhase;
        int32_t facing;      // of player 1's (team 1) character when it is back
        int32_t superWaitMs; // its super's cooldown when it is back
    };
    // The super waits 4 s: a third (33 %) of it before the round has started.
    const Case cases[] = {
        {"row angle 0, whatever the team", 0, 0, 0, 1320},
        {"row angle", 45, 0, 45, 1320},
        {"round started", 45, 1, 45, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRow row = characterRow(1);
        row.startAngle = c.startAngle;
        row.abilities[0].globalId = 20 * 1000000 + 4; // the main attack
        row.abilities[1].globalId = 20 * 1000000 + 5;
        row.abilities[1].type = 2;
        row.abilities[1].respawnWaitSeconds = 4;
        SpawnArena arena(1, 0, {0, 1}, row);
        arena.battle->roundPhase = c.roundPhase;
        // What player 1 leaves behind: a pet and a placed object.
        CharacterObject* pet = spawnCharacter(arena.knight, tileCentre(4), tileCentre(5), 0, 1, 0, 0, 0, *arena.battle, 1, 1, 0,
                                              false, 0, 0, false, false);
        ASSERT_NE(pet, nullptr);
        ObjectRow placedRow = otherRow(18, 7, 29); // kind 29 stays until removed
        GameObject* placed = createGameObject(arena.rows.add(placedRow));
        ASSERT_NE(placed, nullptr);
        placed->owner = 1;
        placed->team = 1;
        placed->setPosition(tileCentre(2), tileCentre(2), 0);
        ASSERT_TRUE(arena.battle->objects.add(placed));
        const int32_t placedId = placed->id;
        arena.kill(1);
        const BattlePlayer& player = *arena.battle->getPlayer(1);
        for (int i = 0; i < 200 && !player.alive; ++i) {
            arena.step();
        }
        ASSERT_TRUE(player.alive);
        const CharacterObject* back = arena.battle->getPlayerCharacter(1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->facingAngle, c.facing);
        ASSERT_EQ(back->superSlot(), 1);
        EXPECT_EQ(back->abilities[1].cooldown, c.superWaitMs);
        EXPECT_EQ(pet->leaderId, back->id);
        EXPECT_EQ(back->wanderCountdown, 40);
        ASSERT_EQ(arena.battle->objects.findPositiveId(placedId), placed);
        EXPECT_EQ(static_cast<GameObjectType3*>(placed)->linkedCharacter, back);
    }
}

TEST(RespawnTest, NoReturnWhileTheRoundIsLockedOrWithoutALivingTeammateInTeammateModes) {
    struct Case {
        const char* what;
        int32_t variant, mode, roundPhase;
        std::vector<int> teams;
        int victims; // players 1 .. victims fall
        bool returns;
    };
    const Case cases[] = {
        {"free round", 1, 0, 0, {0, 1}, 1, true},
        {"locked round", 1, 0, 11, {0, 1}, 1, false},
        {"teammate alive", 1, 10, 0, {0, 1, 1}, 1, true},
        {"whole team down", 1, 10, 0, {0, 1, 1}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpawnArena arena(c.variant, c.mode, c.teams);
        arena.battle->roundPhase = c.roundPhase;
        arena.battle->respawnDelayTicks = 100; // mode 10 has none: long enough to see the queue
        for (int v = 1; v <= c.victims; ++v) {
            arena.kill(v);
        }
        bool queued = false;
        for (int i = 0; i < 160; ++i) {
            arena.step();
            queued = queued || arena.queued(1);
        }
        EXPECT_EQ(arena.battle->getPlayer(1)->alive, c.returns);
        EXPECT_EQ(queued, c.returns);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(RespawnTest, ARowsStartingChargeFillsItsShareOfThePlayersSuper) {
    struct Case {
        int32_t variant;
        int32_t percent;
        int32_t charge;
    };
    // The first character's share is of 4,000 in every variant: variant 5 lowers the maximum to 3,216 only
    // after it.
    const Case cases[] = {{1, 0, 0}, {1, 25, 1000}, {5, 25, 1000}, {1, 100, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " percent " << c.percent);
        const TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        ObjectRow knight = characterRow(1);
        knight.startChargePercent = c.percent;
        Battle battle(c.variant, 0, 2);
        ASSERT_TRUE(battle.loadTileMap(kinds, smallArena(), {}));
        Loadout loadout;
        loadout.character = rows.add(knight);
        const BattlePlayer* player = battle.addPlayer(0, loadout, 0, String("p"), false);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->superCharge, c.charge);
        EXPECT_EQ(player->superChargeMax, c.variant == 5 ? 3216 : 4000);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(PlacementTest, TheFormIsDrawnAmongTheBaseFormAndItsAlternatesEvenWhenThereIsNone) {
    for (const int alternates : {0, 1, 3}) {
        SCOPED_TRACE(alternates);
        Battle battle(1, 0, 2);
        battle.setSeed(9);
        ObjectRow row = characterRow(1, 11);
        row.abilities[1].globalId = 20 * 1000000 + 5;
        for (int k = 0; k < alternates; ++k) {
            row.abilities[1].alternateForms[k] = 20 * 1000000 + 6 + k;
        }
        CharacterObject* c = battle.placeCharacter(-1, &row, 1500, 1500);
        ASSERT_NE(c, nullptr);
        BattleRandom expected(*battle.getRandom());
        const int32_t r = expected.next(alternates + 1);
        const int32_t form = chooseAlternateForm(*c, row.abilities[1]);
        EXPECT_EQ(form, r == 0 ? row.abilities[1].globalId : row.abilities[1].alternateForms[r - 1]);
        EXPECT_EQ(c->currentForm, form);
        EXPECT_EQ(*battle.getRandom(), expected.state); // one draw, also with a single form
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The creator's values reach the entry unread; the entry's character id is the first character's.
TEST(PlacementTest, AnEntryKeepsItsCreatorValuesAndItsFirstCharactersId) {
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    Battle battle(1, 1, 2);
    Loadout loadout;
    loadout.character = knight;
    CreatorValues values;
    values.values[0] = 7;
    values.values[1] = -3;
    values.longValues[0] = 1LL << 40;
    values.longValues[1] = -(1LL << 35);
    values.rows[0] = 29 * 1000000 + 1;
    values.rows[1] = 62 * 1000000 + 2;
    BattlePlayer* player = battle.addPlayer(5, loadout, -1, String("p"), false, values);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->creatorValues.values[0], 7);
    EXPECT_EQ(player->creatorValues.values[1], -3);
    EXPECT_EQ(player->creatorValues.longValues[0], 1LL << 40);
    EXPECT_EQ(player->creatorValues.longValues[1], -(1LL << 35));
    EXPECT_EQ(player->creatorValues.rows[0], 29 * 1000000 + 1);
    EXPECT_EQ(player->creatorValues.rows[1], 62 * 1000000 + 2);
    ASSERT_NE(battle.getPlayerCharacter(0), nullptr);
    EXPECT_EQ(player->characterId, battle.getPlayerCharacter(0)->id);
    // The record on its own: the given character id, the index as team for team -1, zero creator values.
    const BattlePlayer bare(0, String("b"), 3, -1, 44, loadout, true);
    EXPECT_EQ(bare.characterId, 44);
    EXPECT_EQ(bare.team, 3);
    EXPECT_EQ(bare.creatorValues.longValues[0], 0);
    EXPECT_EQ(bare.creatorValues.rows[1], 0);
}

// A perk of type 48 puts effect 100 on the first ability slot as well as its perk record; other types
// leave the slot alone.
TEST(PlacementTest, APerkOfType48MarksTheFirstAbility) {
    for (const int32_t type : {48, 47, -1}) {
        SCOPED_TRACE(type);
        ObjectRowCache rows;
        ObjectRow row = characterRow(1);
        row.abilities[0].globalId = 20 * 1000000 + 1;
        row.abilities[0].type = 0;
        row.abilities[1].globalId = 20 * 1000000 + 2;
        row.abilities[1].type = 2;
        Battle battle(1, 1, 2);
        Loadout loadout;
        loadout.character = rows.add(row);
        loadout.perk.perkType = type;
        ASSERT_NE(battle.addPlayer(0, loadout, 0, String("p"), false), nullptr);
        const CharacterObject* c = battle.getPlayerCharacter(0);
        ASSERT_EQ(c->abilities.size(), 2u);
        EXPECT_EQ(c->abilities[0].effect, type == 48 ? 100 : 0);
        EXPECT_EQ(c->abilities[1].effect, 0);
        EXPECT_EQ(c->perkEffects.size(), type >= 2 ? 1u : 0u);
    }
}

// The bots of the low-end battle take three fixed rows in turn, and those of the debug run one row, in
// variants 1 and 2; the low-end rows also in the modes whose bots each have a team of their own. The
// other branches (mode 9's teams here) draw their rows: without candidates they get no bots. A bot without
// bot gear has no perk and level 1.
TEST(PlacementTest, FixedBotRowsApplyInTheirVariantsAndBotsWithoutGearHaveNoPerk) {
    struct Case {
        const char* what;
        int32_t variant, mode, slots;
        bool lowEnd, debug;
        std::vector<int> rows; // index into the fixed rows (3: the debug row) per bot; empty: no bots
    };
    const Case cases[] = {
        {"variant 1, low end: a cycle of three", 1, 1, 6, true, false, {0, 1, 2, 0, 1, 2}},
        {"variant 1, debug: one row", 1, 1, 4, false, true, {3, 3, 3, 3}},
        {"variant 1, debug and low end: the debug row", 1, 1, 4, true, true, {3, 3, 3, 3}},
        {"own teams, low end", 0, 2, 3, true, false, {0, 1, 2}},
        {"own teams, debug only: drawn", 0, 2, 3, false, true, {}},
        {"mode 9: drawn", 6, 9, 10, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRowCache rows;
        const ObjectRow* fixed[4] = {rows.add(characterRow(1)), rows.add(characterRow(2)), rows.add(characterRow(3)),
                                     rows.add(characterRow(4))};
        Battle battle(c.variant, c.mode, c.slots);
        battle.rowCache = &rows;
        battle.lowLocalKind = c.lowEnd;
        battle.debugRun = c.debug;
        battle.fixedBotRows = {fixed[0], fixed[1], fixed[2]};
        battle.debugBotRow = fixed[3];
        battle.addBots({}, 1, 0);
        ASSERT_EQ(battle.playerCount, static_cast<int32_t>(c.rows.size()));
        for (int i = 0; i < battle.playerCount; ++i) {
            const Loadout* loadout = battle.getPlayer(i)->currentLoadoutEntry();
            EXPECT_EQ(loadout->character, fixed[c.rows[static_cast<size_t>(i)]]) << i;
            EXPECT_EQ(loadout->perk.perkType, -1);
            EXPECT_EQ(loadout->perk.level, 1);
        }
    }
}

// Mode 9 in variants 0 and 6 starts its duos on pairs of start tiles (teammates side by side) inside the
// map: the start tile -1 would leave every player at (-150, 150), outside the map.
TEST(PlacementTest, DuoShowdownPlayersStartOnPairedStartTilesInsideTheMap) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    const std::string arena = "############\n"
                              "#11......11#\n"
                              "#..........#\n"
                              "#11......11#\n"
                              "#....11....#\n"
                              "############\n";
    // (Variant 0, which places the same way, has no map source to load this arena from.)
    for (const uint32_t seed : {1u, 2u, 5u}) {
        SCOPED_TRACE(seed);
        Battle battle(6, 9, 10);
        battle.setSeed(seed);
        ASSERT_TRUE(battle.loadTileMap(kinds, arena, {}));
        Loadout loadout;
        loadout.character = knight;
        for (int i = 0; i < 10; ++i) {
            ASSERT_NE(battle.addPlayer(0, loadout, i / 2, String("p"), true), nullptr);
        }
        battle.setupInitialPlacement(false, {}, 1, 0);
        std::set<int64_t> taken;
        for (int i = 0; i < 10; ++i) {
            const CharacterObject* c = battle.getPlayerCharacter(i);
            ASSERT_NE(c, nullptr);
            const int32_t column = c->x / 300;
            const int32_t row = c->y / 300;
            ASSERT_GE(c->x, 0);
            EXPECT_EQ(battle.tileMap.layout().symbolAt(column, row), '1');
            taken.insert(int64_t{c->x} * 100000 + c->y);
            if (i % 2 == 1) { // the two of a team on neighbouring tiles
                const CharacterObject* mate = battle.getPlayerCharacter(i - 1);
                EXPECT_EQ(std::abs(mate->x - c->x) + std::abs(mate->y - c->y), 300);
            }
        }
        EXPECT_EQ(taken.size(), 10u);
    }
}

// Variants 3 and 7 put the map's own objects on the 'm', '5' and '3' markers: a character of row kind
// 21 as uncounted, any other as placed by the map. The scattered objects take the look drawn for them.
TEST(PlacementTest, FixedMapObjectsTakeTheirFlagsByKindAndScatteredObjectsTheirDrawnLook) {
    const TileKindSet kinds = testKinds();
    ObjectRowCache rows;
    const ObjectRow* knight = rows.add(characterRow(1));
    const ObjectRow* post = rows.add(characterRow(2, 6, 0, 3000));
    const ObjectRow* cart = rows.add(characterRow(3, 21, 0, 3000));
    const ObjectRow* stone = rows.add(otherRow(18, 5, 30));
    Battle battle(7, 10, 2);
    battle.setSeed(4);
    ASSERT_TRUE(battle.loadTileMap(kinds,
                                   "#########\n"
                                   "#..2....#\n"
                                   "#.m...5.#\n"
                                   "#.......#\n"
                                   "#...3...#\n"
                                   "#.......#\n"
                                   "#.......#\n"
                                   "#.......#\n"
                                   "#.......#\n"
                                   "#..1....#\n"
                                   "#########\n",
                                   {}));
    battle.fixedMapObjectRows[0] = post;
    battle.fixedMapObjectRows[1] = cart;
    battle.fixedMapObjectRows[2] = post;
    Loadout loadout;
    loadout.character = knight;
    battle.addPlayer(0, loadout, 0, String("a"), true);
    battle.setupInitialPlacement(false, {}, 1, 0);
    int posts = 0;
    int carts = 0;
    for (const CharacterObject* c : battle.objects.characters()) {
        if (c->row == post) {
            ++posts;
            EXPECT_TRUE(c->placedByMap);
            EXPECT_FALSE(c->uncounted);
            EXPECT_EQ(c->owner, -1);
        } else if (c->row == cart) {
            ++carts;
            EXPECT_TRUE(c->uncounted);
            EXPECT_FALSE(c->placedByMap);
            EXPECT_EQ(c->x, 6 * 300 + 150);
            EXPECT_EQ(c->y, 2 * 300 + 150);
        }
    }
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(carts, 1);

    // Scattered objects: the look each gets is the draw that follows its tile's.
    std::set<int32_t> looks;
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        Battle open(1, 1, 2);
        open.setSeed(seed);
        ASSERT_TRUE(open.loadTileMap(kinds, openText(21, 33), {}));
        open.scatteredObjects = true;
        open.scatteredObjectRow = stone;
        open.setupInitialPlacement(false, {}, 1, 0);
        ASSERT_FALSE(open.scatteredObjectIds.empty());
        for (const int32_t id : open.scatteredObjectIds) {
            const GameObject* object = open.objects.getObjectById(id);
            ASSERT_NE(object, nullptr);
            EXPECT_GE(object->variant, 0);
            EXPECT_LE(object->variant, 3);
            looks.insert(object->variant);
        }
    }
    EXPECT_GT(looks.size(), 1u); // not a constant
}

} // namespace
} // namespace ql::test
