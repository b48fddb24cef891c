#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <memory>
#include <set>

#include "TestSupport.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"
#include "battle/CharacterObject.h"
#include "battle/GameObject.h"
#include "battle/BattleSnapshot.h"
#include "battle/Battle.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table20Data.h"
#include "files/VirtualFileSystem.h"

// Whole battles of bots on the bundled sample data: every mode the data lists ends by its rules, the
// outcome follows from the final statistics, and the snapshot streams hash to a stored value on every
// compiler and build.

namespace ql::test {
namespace {

class BotBattleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
        ASSERT_EQ(summary.failedFiles, 0);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

int teamTotal(const LocalBattleResult& r, int team, int LocalPlayerResult::*field) {
    int sum = 0;
    for (const LocalPlayerResult& p : r.players) {
        sum += p.team == team ? p.*field : 0;
    }
    return sum;
}

TEST_F(BotBattleTest, TheCreatorGivesTheBattleItsArenaAndRunValues) {
    struct Case {
        int32_t mode;
        int32_t bots;
        int32_t localKind;
        int32_t modeParameter;
    };
    const Case cases[] = {{0, -1, 0, 0}, {0, 4, 2, 3}, {6, -1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " bots " << c.bots);
        LocalBattleOptions options;
        options.mode = c.mode;
        options.bots = c.bots;
        options.localKind = c.localKind;
        options.modeParameter = c.modeParameter;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        const Battle& battle = *setup.battle;
        EXPECT_NE(battle.arenaRow, nullptr);
        EXPECT_EQ(battle.settingsRow, DataTables::getTable(22)->rowAt(0));
        EXPECT_EQ(battle.scoreTarget, 10);
        EXPECT_EQ(battle.leadHoldSeconds, 18); // the arena's value, not the constructor's 15
        const int32_t slots = c.bots > 0 ? c.bots : getModePlayerCount(c.mode);
        EXPECT_EQ(battle.modePlayerCount, slots);
        EXPECT_EQ(battle.playerCount, slots);
        EXPECT_EQ(battle.lowLocalKind, c.localKind == 1 || c.localKind == 2);
        EXPECT_EQ(battle.modeParameter, c.modeParameter);
        EXPECT_FALSE(battle.debugRun);
        EXPECT_EQ(battle.creatorValue, 3);
        // The characters wait for the intro before they act.
        ASSERT_NE(battle.getPlayerCharacter(0), nullptr);
        EXPECT_EQ(getStartDelay(*battle.getPlayerCharacter(0)), getModeIntroTicks(c.mode) - 1);
    }
}

// The creator names the fixed rows of the population and the first placement for the mode: the showdown
// boxes stand on the '4' markers with the hit points of the players' level, the night arena scatters its
// stones, an item command has its object row, and the low-end and debug bots have their rows.
TEST_F(BotBattleTest, TheCreatorSetsTheFixedPlacementRowsForItsMode) {
    struct Case {
        int32_t mode;
        const char* map;
        const char* markerRow; // the '4' markers' row
        int32_t boxes;         // objects of that row placed
        bool scatters;
    };
    const Case cases[] = {
        {6, "", "supply_box", 5, false},
        {9, "", "supply_box", 5, false},
        {1, "", "Rock", 0, false}, // the team arena has no '4' marker
        {1, "meadow_night", "Rock", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.map);
        LocalBattleOptions options;
        options.mode = c.mode;
        options.map = c.map;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        const Battle& battle = *setup.battle;
        ASSERT_NE(battle.markerObjectRow, nullptr);
        EXPECT_EQ(battle.markerObjectRow->data->getName(), String(c.markerRow));
        int boxes = 0;
        for (const GameObject* object : battle.objects.objects()) {
            if (object->row == battle.markerObjectRow) {
                ++boxes;
                EXPECT_EQ(object->owner, -1);
                ASSERT_EQ(object->objectType(), 0);
                // Level 1 bots: ((4,000 / 20) x 0 + 4,000 + 250) / 500 x 500.
                EXPECT_EQ(static_cast<const CharacterObject*>(object)->maxHitPoints, 4000);
            }
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(battle.scatteredObjects, c.scatters);
        EXPECT_EQ(!battle.scatteredObjectIds.empty(), c.scatters);
        ASSERT_NE(battle.itemObjectRow, nullptr);
        EXPECT_EQ(battle.itemObjectRow->kind, 37);
        ASSERT_EQ(battle.fixedBotRows.size(), 3u);
        EXPECT_EQ(battle.fixedBotRows[2]->data->getName(), String("mage"));
        ASSERT_NE(battle.debugBotRow, nullptr);
        EXPECT_EQ(battle.fixedMapObjectRows[1]->kind, 21);
        ASSERT_NE(battle.extraObjectRow, nullptr); // the score race's spawner
    }
}

TEST_F(BotBattleTest, TheCreatorFindsTheWaveObjectRowsAndGivesBotsTheirGearWhenAsked) {
    for (const bool gear : {false, true}) {
        SCOPED_TRACE(gear);
        LocalBattleOptions options;
        options.mode = 1;
        setBattleBotGearSwitch(gear);
        LocalBattleSetup setup;
        LocalBattleResult result;
        const bool made = prepareLocalBattle(options, setup, result);
        setBattleBotGearSwitch(false);
        ASSERT_TRUE(made) << result.error;
        const Battle& battle = *setup.battle;
        // Mode 13's objects: a post for each of the '0', '2', '3' and '4' markers, the main one strongest.
        for (int k = 0; k < 4; ++k) {
            ASSERT_NE(battle.mapObjectRows[k], nullptr) << k;
            EXPECT_EQ(battle.mapObjectRows[k]->objectType(), 0);
            EXPECT_EQ(battle.mapObjectRows[k]->kind, 6);
            EXPECT_EQ(battle.mapObjectRows[k]->startAngle, 90);
        }
        EXPECT_GT(battle.mapObjectRows[0]->hitpoints, battle.mapObjectRows[1]->hitpoints);
        EXPECT_EQ(battle.botGear, gear);
        const DataTable* gearTable = DataTables::getTable(62);
        ASSERT_NE(gearTable, nullptr);
        for (int32_t i = 0; i < battle.playerCount; ++i) {
            const Loadout* loadout = battle.getPlayer(i)->currentLoadoutEntry();
            ASSERT_NE(loadout, nullptr);
            if (!gear) {
                EXPECT_EQ(loadout->perk.gearRows[0], 0);
                continue;
            }
            EXPECT_EQ(loadout->perk.level, 11);
            const int32_t hp = loadout->character->hitpoints;
            EXPECT_EQ(battle.getPlayerCharacter(i)->maxHitPoints, hp + 10 * (hp / 20));
            // The archer and the knight are listed by the first two gear rows; the mage by none.
            const bool listed = loadout->character->data->getName() != String("mage");
            EXPECT_EQ(loadout->perk.gearRows[0], listed ? gearTable->rowAt(0)->getGlobalId() : 0);
            EXPECT_EQ(loadout->perk.gearRows[1], listed ? gearTable->rowAt(1)->getGlobalId() : 0);
        }
    }
}

// The creator finds the drop rows of the modes by their names in table 18: the showdown modes' boost,
// bounty's star, mode 27's relic and the score race's totem, each a placed object; the modes between drop
// nothing.
TEST_F(BotBattleTest, TheCreatorFindsTheDropRowsOfTheModesByName) {
    for (const int32_t mode : {0, 11}) {
        SCOPED_TRACE(mode);
        LocalBattleOptions options;
        options.mode = mode;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        const Battle& battle = *setup.battle;
        DataTable* placed = DataTables::getTable(18);
        const struct {
            int32_t mode;
            const char* name;
        } expected[] = {{6, "Banner"}, {9, "Banner"}, {10, "Banner"}, {14, "Banner"}, {11, "Star"}, {27, "Relic"}, {0, "Totem"}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.name);
            const ObjectRow* row = battle.dropRowForMode(e.mode);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->data, placed->findByNameSilent(String(e.name)));
            EXPECT_EQ(row->objectType(), 3);
        }
        // The star and the relic are pick-ups, as the totem is.
        EXPECT_EQ(battle.dropRowForMode(11)->kind, battle.dropRowForMode(0)->kind);
        EXPECT_EQ(battle.dropRowForMode(27)->kind, battle.dropRowForMode(0)->kind);
        for (const int32_t other : {1, 2, 3, 15, 28}) {
            EXPECT_EQ(battle.dropRowForMode(other), nullptr) << other;
        }
    }
}

// The objects the bots go for besides the drops, and the dash they leave alone, are found by name; the
// battle debug switch turns the bots' debug brain on; either it or the replay switch makes a debug run,
// whose creator value is 4.
TEST_F(BotBattleTest, TheCreatorFindsTheBotsObjectiveRowsAndFollowsTheDebugAndReplaySwitches) {
    struct Case {
        bool debug;
        bool replay;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "debug " << c.debug << " replay " << c.replay);
        setBattleDebugSwitch(c.debug);
        setBattleReplaySwitch(c.replay);
        LocalBattleOptions options;
        options.mode = 0;
        LocalBattleSetup setup;
        LocalBattleResult result;
        const bool prepared = prepareLocalBattle(options, setup, result);
        setBattleDebugSwitch(false);
        setBattleReplaySwitch(false);
        ASSERT_TRUE(prepared) << result.error;
        const Battle& battle = *setup.battle;
        EXPECT_EQ(battle.debugBrain, c.debug);
        EXPECT_EQ(battle.debugRun, c.debug || c.replay);
        EXPECT_EQ(battle.creatorValue, c.debug || c.replay ? 4 : 3);
        DataTable* placed = DataTables::getTable(18);
        const struct {
            const ObjectRow* row;
            const char* name;
        } expected[] = {{battle.ruleObjectiveRows[0], "Mine"}, {battle.ruleObjectiveRows[1], "Gate"},
                        {battle.commonObjectiveRow, "Healer"}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.name);
            ASSERT_NE(e.row, nullptr);
            EXPECT_EQ(e.row->data, placed->findByNameSilent(String(e.name)));
        }
        EXPECT_EQ(battle.modeObjectiveRow, nullptr); // mode 0 goes for its totems
        const GameData* dash = DataTables::getTable(20)->findByNameSilent(String("charge_long"));
        ASSERT_NE(dash, nullptr);
        EXPECT_EQ(battle.botSkippedAbilityId, dash->getGlobalId());
    }
}

// A battle the game starts without a seed takes one from the time, unless the debug switch is on (the
// replay switch keeps none); a given seed is kept.
TEST_F(BotBattleTest, ABattleWithoutASeedTakesOneFromTheTimeUnlessTheDebugSwitchIsOn) {
    const auto timeSeed = [] {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        return static_cast<uint32_t>(std::rand());
    };
    struct Case {
        bool fromTime;
        bool debug;
        bool keeps;
        bool replay = false;
    };
    const Case cases[] = {{false, false, true},       {false, true, true}, {true, true, true}, {true, false, false},
                          {true, false, false, true}, {false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from time " << c.fromTime << " debug " << c.debug << " replay "
                                        << c.replay);
        setBattleDebugSwitch(c.debug);
        setBattleReplaySwitch(c.replay);
        LocalBattleOptions options;
        options.mode = 0;
        options.seed = 77;
        options.seedFromTime = c.fromTime;
        LocalBattleSetup setup;
        LocalBattleResult result;
        const uint32_t before = timeSeed();
        const bool prepared = prepareLocalBattle(options, setup, result);
        const uint32_t after = timeSeed();
        setBattleDebugSwitch(false);
        setBattleReplaySwitch(false);
        ASSERT_TRUE(prepared) << result.error;
        const uint32_t seed = setup.battle->getRandomSeed();
        if (c.keeps) {
            EXPECT_EQ(seed, 77u);
        } else {
            EXPECT_TRUE(seed == before || seed == after) << seed; // the second may have turned meanwhile
        }
    }
    // A rebuild of a battle whose seed came from the time (its replay) takes that seed again; a battle on
    // the device is local from the start.
    LocalBattleOptions options;
    options.mode = 0;
    options.seedFromTime = true;
    options.timeSeed = 4242u;
    options.onDevice = true;
    LocalBattleSetup setup;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
    EXPECT_EQ(setup.battle->getRandomSeed(), 4242u);
    EXPECT_TRUE(setup.battle->isLocal);
}

// A form row's alternates come from its AlternateForm columns, in order; a row without them has none.
TEST_F(BotBattleTest, AFormRowsAlternatesAreReadFromItsColumns) {
    DataTable* abilities = DataTables::getTable(20);
    ASSERT_NE(abilities, nullptr);
    const auto* charge = dynamic_cast<const Table20Data*>(abilities->findByNameSilent(String("charge")));
    const GameData* longCharge = abilities->findByNameSilent(String("charge_long"));
    const auto* volley = dynamic_cast<const Table20Data*>(abilities->findByNameSilent(String("volley")));
    ASSERT_TRUE(charge != nullptr && longCharge != nullptr && volley != nullptr);
    const AbilityRowInfo withForms = abilityRowFromData(*charge);
    EXPECT_EQ(withForms.alternateForms[0], longCharge->getGlobalId());
    EXPECT_EQ(withForms.alternateForms[1], 0);
    EXPECT_EQ(withForms.alternateForms[2], 0);
    const AbilityRowInfo without = abilityRowFromData(*volley);
    EXPECT_EQ(without.alternateForms[0], 0);
    // The sample character of many forms (row kind 11) has the charge for its super, with that alternate.
    const GameData* shifter = DataTables::getTable(16)->findByNameSilent(String("shifter"));
    ASSERT_NE(shifter, nullptr);
    ObjectRowCache rows;
    const ObjectRow* row = rows.fromData(shifter);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, 11);
    EXPECT_EQ(row->abilities[1].globalId, charge->getGlobalId());
    EXPECT_EQ(row->abilities[1].alternateForms[0], longCharge->getGlobalId());
}

TEST_F(BotBattleTest, EveryModeOfTheSampleDataEndsWithTheWinnerItsRulesGive) {
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_GE(modes.size(), 2u);
    int pickupsTaken[2] = {0, 0}; // score race, other modes
    int scoreModes = 0;
    for (const int32_t mode : modes) {
        if (isSpecialBattleKind(mode) || roundCountOfMode(mode) > 1) {
            continue; // the last-standing modes and the round modes: below
        }
        ++scoreModes;
        for (const char* map : {"meadow", "meadow_night"}) {
            for (const uint32_t seed : {1u, 99u}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " map " << map << " seed " << seed);
                LocalBattleOptions options;
                options.mode = mode;
                options.map = map;
                options.seed = seed;
                const LocalBattleResult r = runLocalBattle(options);
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_TRUE(r.ended);
                EXPECT_EQ(r.players.size(), 6u);
                const int score0 = teamTotal(r, 0, &LocalPlayerResult::score);
                const int score1 = teamTotal(r, 1, &LocalPlayerResult::score);
                // A team scores the pick-ups it holds (taken, less those scattered at deaths); its kills
                // score nothing. The deaths of one team are the kills of the other.
                EXPECT_EQ(score0, teamTotal(r, 0, &LocalPlayerResult::pickups) - teamTotal(r, 0, &LocalPlayerResult::pickupsLost));
                EXPECT_EQ(score1, teamTotal(r, 1, &LocalPlayerResult::pickups) - teamTotal(r, 1, &LocalPlayerResult::pickupsLost));
                const int taken = teamTotal(r, 0, &LocalPlayerResult::pickups) + teamTotal(r, 1, &LocalPlayerResult::pickups);
                pickupsTaken[mode == 0 ? 0 : 1] += taken;
                EXPECT_EQ(teamTotal(r, 0, &LocalPlayerResult::kills), teamTotal(r, 1, &LocalPlayerResult::deaths));
                EXPECT_GT(teamTotal(r, 0, &LocalPlayerResult::kills) + teamTotal(r, 1, &LocalPlayerResult::kills), 0); // the bots do fight
                EXPECT_EQ(r.winnerTeam, score0 > score1 ? 0 : score1 > score0 ? 1 : -1);
                if (r.ticks < getModeDurationTicks(mode) - 1) {
                    // Ended before the time ran out: only the score race does that, with the winner at the
                    // target score.
                    EXPECT_EQ(mode, 0);
                    ASSERT_GE(r.winnerTeam, 0);
                    EXPECT_GE(r.winnerTeam == 0 ? score0 : score1, 10);
                }
            }
        }
    }
    // The score race drops pick-ups from the spawner on the object marker, and the bots take them; the
    // other mode has no spawner.
    EXPECT_GT(pickupsTaken[0], 0);
    EXPECT_EQ(pickupsTaken[1], 0);
    EXPECT_GE(scoreModes, 3);
}

TEST_F(BotBattleTest, TheRoundModeOfTheSampleDataEndsWithTheSideThatWonMoreRounds) {
    int decidedEarly = 0;
    for (const uint32_t seed : {1u, 4u, 7u, 99u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        LocalBattleOptions options;
        options.mode = 20;
        options.seed = seed;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const int32_t duration = getModeDurationTicks(20);
        for (int32_t t = 0; t < duration + 5 && !battle.hasEnded(); ++t) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
        ASSERT_TRUE(battle.hasEnded());
        ASSERT_EQ(battle.slotValues.size(), 3u);
        int wins[2] = {0, 0};
        int played = 0;
        for (size_t i = 0; i < battle.slotValues.size(); ++i) {
            const int32_t r = battle.slotValues[i];
            EXPECT_TRUE(r == -1 || r == 0 || r == 1 || r == 100) << r;
            if (r == -1) {
                continue;
            }
            EXPECT_EQ(static_cast<int>(i), played); // rounds are played in order
            ++played;
            if (r != 100) {
                ++wins[r];
            }
        }
        EXPECT_GE(played, 1);
        EXPECT_TRUE(battle.modeFlag);
        EXPECT_EQ(battle.winningTeam(), wins[0] > wins[1] ? 0 : wins[1] > wins[0] ? 1 : -1);
        if (battle.getTick() < duration - 1) {
            ++decidedEarly;
            EXPECT_TRUE(wins[0] >= 2 || wins[1] >= 2 || played == 3);
        }
    }
    EXPECT_GT(decidedEarly, 0); // the bots knock each other out
}

TEST_F(BotBattleTest, LastStandingModesEndWithTheLastPlayerStanding) {
    // Showdown (a team each) and its duo form (teams of two): nobody comes back, the zone closes in, and
    // the battle ends when one player is left (or nobody: then the team of the one who fell last wins).
    // Duo teammates count one by one, so a pair left standing plays on until one of them falls.
    int lastStanding[2] = {0, 0}; // solo, duo battles that ended with someone standing
    int modesRun = 0;
    for (const int32_t mode : localBattleModes()) {
        if (mode != 6 && mode != 9) { // the other special kinds (a point a takedown in 28) are no showdown
            continue;
        }
        ++modesRun;
        for (const char* map : {"meadow", "meadow_night"}) {
            for (const uint32_t seed : {1u, 7u, 99u, 2u, 3u, 5u}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " map " << map << " seed " << seed);
                LocalBattleOptions options;
                options.mode = mode;
                options.map = map;
                options.seed = seed;
                const LocalBattleResult r = runLocalBattle(options);
                ASSERT_TRUE(r.ok) << r.error;
                EXPECT_TRUE(r.ended);
                ASSERT_EQ(r.players.size(), 10u);
                EXPECT_LT(r.ticks, getModeDurationTicks(mode) - 1); // decided long before the time runs out
                std::set<int> teams;
                std::set<int> standingTeams;
                int lastFall = -1;
                int lastFallTeam = -1;
                for (const LocalPlayerResult& p : r.players) {
                    teams.insert(p.team);
                    EXPECT_LE(p.deaths, 1); // no return in these modes
                    if (p.alive) {
                        standingTeams.insert(p.team);
                    } else if (p.deathTick > lastFall) {
                        lastFall = p.deathTick;
                        lastFallTeam = p.team;
                    }
                }
                EXPECT_EQ(teams.size(), mode == 9 ? 5u : 10u);
                ASSERT_LE(standingTeams.size(), 1u);
                EXPECT_EQ(r.winnerTeam, standingTeams.empty() ? lastFallTeam : *standingTeams.begin());
                lastStanding[mode == 9 ? 1 : 0] += standingTeams.empty() ? 0 : 1;
                int standing = 0;
                for (const LocalPlayerResult& p : r.players) {
                    standing += p.alive ? 1 : 0;
                }
                EXPECT_LE(standing, 1);
            }
        }
    }
    EXPECT_EQ(modesRun, 2);
    // The players start apart and fight (not everyone falls to the zone).
    EXPECT_GE(lastStanding[0], 3);
    EXPECT_GE(lastStanding[1], 3);
}

TEST_F(BotBattleTest, TheViewersSnapshotCarriesEachAbilitySlotsCharge) {
    // The battle screen shows each slot's charge from the snapshot: a slot whose row counts charges
    // sends it (in twentieths past what the record's field holds).
    LocalBattleOptions options;
    options.mode = 1;
    options.seed = 3;
    LocalBattleSetup setup;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
    Battle& battle = *setup.battle;
    struct Listener : BattleListener {
        void deliverSnapshot(int32_t, std::unique_ptr<BitStream> stream) override { last = std::move(stream); }
        std::unique_ptr<BitStream> last;
    } listener;
    battle.isLocal = true; // one snapshot a tick, the first player's, as the battle screen reads them
    battle.setListener(&listener);
    const SnapshotLayout layout = snapshotLayoutOf(battle.objects, battle.tileMap, battle.playerList(), 0);
    ObjectRowCache readerRows;
    int slotsChecked = 0;
    for (int32_t t = 0; t < 400; ++t) {
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        if (t % 50 != 49) {
            continue;
        }
        ASSERT_NE(listener.last, nullptr);
        listener.last->reset();
        BattleSnapshot s;
        ASSERT_TRUE(decodeBattleSnapshot(*listener.last, layout, readerRows, s));
        for (const ObjectRecord& r : s.objects) {
            const GameObject* object = battle.objects.findPositiveId(r.id);
            if (r.objectType != 0 || object == nullptr || object->objectType() != 0) {
                continue;
            }
            const auto* character = static_cast<const CharacterObject*>(object);
            for (size_t k = 0; k < r.character.slots.size() && k < character->abilities.size(); ++k) {
                const AbilityRowInfo* ability = character->abilities[k].ability;
                if (ability == nullptr || ability->chargeColumn == 0) {
                    EXPECT_EQ(r.character.slots[k].charge, 0); // a row without charge count sends none
                    continue;
                }
                const int32_t charge = character->abilities[k].charge;
                EXPECT_EQ(r.character.slots[k].charge, ability->chargeFlag ? charge / 20 : charge);
                ++slotsChecked;
            }
        }
    }
    EXPECT_GT(slotsChecked, 8);
}

// In the showdown modes a defeated character leaves the sample's boosts; in a battle of the device a
// character that takes one counts an upgrade (and grows stronger), elsewhere the boosts do nothing.
TEST_F(BotBattleTest, AShowdownsDefeatedCharactersLeaveBoostsThatCountAsUpgrades) {
    const struct {
        int32_t mode, localKind;
        bool upgrades;
    } cases[] = {{6, 2, true}, {9, 2, true}, {6, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " local kind " << c.localKind);
        LocalBattleOptions options;
        options.mode = c.mode;
        options.seed = 4;
        options.localKind = c.localKind;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const ObjectRow* boost = battle.dropRowForMode(c.mode);
        ASSERT_NE(boost, nullptr);
        EXPECT_EQ(boost->objectType(), 3);
        EXPECT_EQ(boost->kind, 9);
        EXPECT_EQ(battle.dropRowForMode(1), nullptr) << "no boosts outside the showdown modes";
        int32_t boostsSeen = 0, mostUpgrades = 0;
        for (int32_t t = 0; t < 2400 && !battle.hasEnded(); ++t) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
            for (const GameObject* o : battle.objects.type3Objects()) boostsSeen += o->row == boost ? 1 : 0;
            for (int32_t i = 0; i < battle.playerCount; ++i) {
                if (const CharacterObject* own = battle.getPlayerCharacter(i)) {
                    mostUpgrades = std::max(mostUpgrades, own->upgradeCount);
                    if (own->upgradeCount > 0) {
                        EXPECT_GE(own->damageBonusPercent, 10 * own->upgradeCount);
                    }
                }
            }
        }
        EXPECT_GT(boostsSeen, 0);
        EXPECT_EQ(mostUpgrades > 0, c.upgrades);
    }
}

// The night meadow lists a rule for its map; the battle adds it when the map loads, and the meadow lists none.
TEST_F(BotBattleTest, ABattleCarriesTheRulesItsLocationLists) {
    struct Case {
        const char* map;
        std::vector<int32_t> rules;
    };
    for (const Case& c : {Case{"meadow_night", {3}}, Case{"meadow", {}}}) {
        SCOPED_TRACE(c.map);
        LocalBattleOptions options;
        options.mode = 1;
        options.map = c.map;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        EXPECT_EQ(setup.battle->mapRuleIds, c.rules);
        EXPECT_EQ(setup.battle->ruleIds, c.rules);
        EXPECT_FALSE(setup.battle->rulesChangedLate);
    }
}

TEST_F(BotBattleTest, TheBattleKnowsItsLocationFromThePairingOrElseByTheMapsName) {
    LocalBattleOptions options;
    options.mode = 1;
    options.map = "meadow_night";
    LocalBattleSetup setup;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
    Battle& battle = *setup.battle;
    const GameData* paired = battle.getLocationRow();
    ASSERT_NE(paired, nullptr);
    EXPECT_EQ(paired, DataTables::getTable(47)->findByNameSilent(String("meadow_night")));
    struct Case {
        const char* name;
        const char* want; // null: no location
    };
    const Case cases[] = {{"meadow", "meadow"}, {"", nullptr}, {"no_such_place", nullptr}};
    battle.locationRow = nullptr;
    for (const Case& c : cases) {
        battle.locationName = c.name;
        const GameData* row = battle.getLocationRow();
        if (c.want == nullptr) {
            EXPECT_EQ(row, nullptr) << c.name;
        } else {
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_EQ(row->getName().view(), std::string_view(c.want));
        }
    }
}

TEST_F(BotBattleTest, TheWardensRowsPlaceAnObjectPairAndBuffItThroughItsClass) {
    // The sample warden (class 10): its first ability places a pair of thrones (type 16), its second, used
    // with the flag, buffs the warden by its ward spark's buff instead of firing it; without the flag the
    // spark flies. The battle takes the pair's row from the data.
    LocalBattleOptions options;
    options.mode = 1;
    LocalBattleSetup setup;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
    Battle& battle = *setup.battle;
    ASSERT_NE(battle.abilityPairRow, nullptr);
    EXPECT_EQ(battle.abilityPairRow->kind, 49);
    const ObjectRow* warden = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("warden")));
    ASSERT_NE(warden, nullptr);
    EXPECT_EQ(warden->characterClass, 10);
    EXPECT_EQ(warden->regeneration, 5);
    EXPECT_EQ(warden->environmentDamagePercent, 50);
    ASSERT_EQ(warden->abilities[0].type, 16);
    ASSERT_EQ(warden->abilities[1].type, 2);
    const ObjectRow* spark = setup.rows->find(warden->abilities[1].projectileId);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->allyBuff, 300);
    EXPECT_EQ(spark->buffKind, 2);
    // Player 0 plays the warden in the middle of the arena, its bot switched off.
    battle.setPlayerBot(0, false);
    CharacterObject* c = battle.placeCharacter(0, warden, 3150, 4950);
    ASSERT_NE(c, nullptr);
    const auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
    };
    step(2);
    const auto thrones = [&]() {
        std::vector<const GameObject*> out;
        for (const GameObject* o : battle.objects.objects()) {
            if (o->objectType() == 3 && o->row == battle.abilityPairRow && o->owner == 0 && o->isAlive()) {
                out.push_back(o);
            }
        }
        return out;
    };
    ASSERT_TRUE(c->useAbility(0, 3150, 4950 - 600));
    step(1);
    const std::vector<const GameObject*> pair = thrones();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[1]->y - pair[0]->y, -600);
    // The ward with the flag: the buff, no spark.
    const size_t shotsBefore = battle.objects.projectiles().size();
    ASSERT_TRUE(c->useAbility(1, 3150, 3000, true));
    step(1);
    EXPECT_GE(c->buffValue, 300);
    EXPECT_EQ(c->buffKind, 2);
    EXPECT_EQ(battle.objects.projectiles().size(), shotsBefore);
}

TEST_F(BotBattleTest, TheDuelistsRowsCarryItsStreakChargeTypeAndSideOffsetAndItsAbilitiesAreFoundByName) {
    LocalBattleOptions options;
    options.mode = 1;
    LocalBattleSetup setup;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
    Battle& battle = *setup.battle;
    const ObjectRow* duelist = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("duelist")));
    ASSERT_NE(duelist, nullptr);
    EXPECT_EQ(duelist->sideOffset, 40);
    const AbilityRowInfo& shot = duelist->abilities[0];
    EXPECT_EQ(shot.type, 0);
    EXPECT_EQ(shot.streak, 2);
    EXPECT_EQ(shot.streakDamagePercent, 150);
    EXPECT_EQ(shot.kind, 13);
    const GameData* bolt = DataTables::getTable(6)->findByNameSilent(String("bolt"));
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(shot.streakProjectileId, bolt->getGlobalId());
    battle.setPlayerBot(0, false);
    CharacterObject* c = battle.placeCharacter(0, duelist, 3150, 4950);
    ASSERT_NE(c, nullptr);
    battle.beginInputFrame();
    battle.step(nullptr, nullptr);
    EXPECT_FALSE(c->useAbilityNamed(String("no_such_ability"), 3150, 3000, false, false));
    EXPECT_FALSE(c->useAbilityNamed(String("volley"), 3150, 3000, false, false)); // the archer's, not its own
    EXPECT_TRUE(c->useAbilityNamed(String("duelist_shot"), 3150, 3000, false, false));
    EXPECT_TRUE(c->abilities[0].activated);
}

TEST_F(BotBattleTest, ASkinReplacesTheShotsOfItsOwnersCharacter) {
    // The duelist's skin entry names bolts for its shots and arrows for its second ability; a loadout
    // without the skin fires the duelist's own arrows.
    struct Case {
        const char* label;
        bool skinned;
        const char* expectedShot;
    };
    const Case cases[] = {{"without skin", false, "arrow"}, {"with the skin", true, "bolt"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        LocalBattleOptions options;
        options.mode = 1;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const ObjectRow* duelist = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("duelist")));
        const ObjectRow* archer = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("archer")));
        ASSERT_NE(duelist, nullptr);
        const CharacterSkin skin = battle.skinForCharacter(duelist);
        ASSERT_NE(skin.firstProjectile, nullptr);
        ASSERT_NE(skin.secondProjectile, nullptr);
        EXPECT_EQ(std::string(skin.firstProjectile->data->getName().view()), "bolt");
        EXPECT_EQ(std::string(skin.secondProjectile->data->getName().view()), "arrow");
        ASSERT_NE(skin.streakProjectile, nullptr); // its streak shot
        EXPECT_EQ(std::string(skin.streakProjectile->data->getName().view()), "hex_bolt");
        ASSERT_NE(skin.explosion, nullptr); // its ordinary shots explode as the volley's blast
        EXPECT_EQ(std::string(skin.explosion->data->getName().view()), "volley_blast");
        EXPECT_EQ(skin.finishObject, nullptr);
        EXPECT_EQ(battle.skinForCharacter(archer).firstProjectile, nullptr); // the archer has no skin entry
        BattlePlayer* player = battle.getPlayer(0);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(player->loadouts.empty());
        Loadout& loadout = player->loadouts[static_cast<size_t>(std::max(0, player->currentLoadout))];
        loadout.skin = k.skinned ? skin : CharacterSkin{};
        EXPECT_EQ(battle.skinOf(0) != nullptr, k.skinned);
        battle.setPlayerBot(0, false);
        CharacterObject* c = battle.placeCharacter(0, duelist, 3150, 4950);
        ASSERT_NE(c, nullptr);
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        const auto ownShots = [&]() {
            std::vector<std::string> names;
            for (const GameObject* o : battle.objects.projectiles()) {
                if (o->owner == 0 && o->row != nullptr) {
                    names.emplace_back(o->row->data->getName().view());
                }
            }
            return names;
        };
        ASSERT_TRUE(c->useAbilityNamed(String("duelist_shot"), 3150, 3000, false, false));
        for (int i = 0; i < 10 && ownShots().empty(); ++i) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
        const std::vector<std::string> shots = ownShots();
        ASSERT_FALSE(shots.empty());
        for (const std::string& name : shots) {
            EXPECT_EQ(name, k.expectedShot);
        }
    }
}

TEST_F(BotBattleTest, ARunningGadgetChangesItsOwnersAttackBySubtype) {
    // An attack of 1000 damage with one arrow, under the owner's running gadget of each kind and subtype.
    struct Case {
        const char* label;
        int32_t kind;
        int32_t subtype;
        bool active;
        bool super;
        int32_t count;
        int32_t percent;
        const char* expectedShot;
        size_t expectedShots;
        int32_t expectedDamage;
        bool pushed;
        // What the gadget leaves on the shot, and whether it is still running afterwards.
        int32_t attackLength = 0;
        int32_t piercing = -1;
        int32_t flyOverWalls = -1;
        bool strongerPush = false;
        int32_t attachedTicks = 0;
        int32_t spawnCount = 0;
        bool stillActive = false;
    };
    const Case cases[] = {
        {"no gadget", 0, 0, false, false, 0, 0, "arrow", 1, 1000, false},
        {"idle gadget", 23, 2, false, false, 0, 50, "arrow", 1, 1000, false},
        {"named shot", 23, 2, true, false, 0, 50, "bolt", 1, 1500, false},
        {"named shot with a duration", 23, 2, true, false, 0, 50, "bolt", 1, 1500, false, 1000, -1, -1, false, 20, 0, true},
        {"named shot, super", 23, 2, true, true, 0, 50, "arrow", 1, 1000, false, 0, -1, -1, false, 0, 0, true},
        {"shot count", 23, 14, true, false, 3, 0, "arrow", 3, 1000, false, 0, -1, -1, false, 0, 3, true},
        {"damage", 23, 7, true, false, 0, 20, "arrow", 1, 1200, false, 0, -1, -1, true},
        {"lunge", 23, 15, true, false, 0, 0, "arrow", 1, 1000, true, 0, -1, -1, false, 0, 0, true},
        {"piercing", 23, 3, true, false, 0, 0, "arrow", 1, 1000, false, 0, 1},
        {"over walls", 23, 11, true, false, 0, 0, "arrow", 1, 1000, false, 0, -1, 1},
        {"spawn values", 23, 9, true, false, 4, 0, "arrow", 1, 1000, false, 0, -1, -1, false, 0, 600, true},
        {"super shot", 31, 3, true, true, 0, 0, "bolt", 1, 1000, false},
        {"super shot outside a super", 31, 3, true, false, 0, 0, "arrow", 1, 1000, false, 0, -1, -1, false, 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        LocalBattleOptions options;
        options.mode = 1;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const ObjectRow* archer = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("archer")));
        const ObjectRow* arrow = setup.rows->fromData(DataTables::getTable(6)->findByNameSilent(String("arrow")));
        const ObjectRow* bolt = setup.rows->fromData(DataTables::getTable(6)->findByNameSilent(String("bolt")));
        ASSERT_NE(archer, nullptr);
        ASSERT_NE(arrow, nullptr);
        ASSERT_NE(bolt, nullptr);
        battle.setPlayerBot(0, false);
        CharacterObject* c = battle.placeCharacter(0, archer, 3150, 4950);
        ASSERT_NE(c, nullptr);
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        BattlePlayer* player = battle.getPlayer(0);
        ASSERT_NE(player, nullptr);
        player->gadget.reset();
        if (k.kind != 0) {
            player->gadget = std::make_unique<Gadget>();
            player->gadget->kind = k.kind;
            player->gadget->subtype = k.subtype;
            player->gadget->active = k.active;
            player->gadget->count = k.count;
            player->gadget->values[0] = 600;
            player->gadget->percent = k.percent;
            player->gadget->namedRow = bolt;
            player->gadget->attackLength = k.attackLength;
        }
        const size_t before = battle.objects.projectiles().size();
        c->superMode = k.super;
        c->patternVariant = 0; // a plain volley: the shot count alone decides the shots
        c->patternShots = 0;
        c->lastAttackTick = -1000;
        ASSERT_NE(c->attack(nullptr, 3150, 3000, 1000, 0, arrow, 0, false, 1, 0), nullptr);
        const auto& shots = battle.objects.projectiles();
        ASSERT_EQ(shots.size() - before, k.expectedShots);
        for (size_t i = before; i < shots.size(); ++i) {
            EXPECT_EQ(std::string(shots[i]->row->data->getName().view()), k.expectedShot);
            const auto* shot = static_cast<const ProjectileObject*>(shots[i]);
            EXPECT_EQ(shot->damage, k.expectedDamage);
            EXPECT_EQ(shot->modifiers.piercing, k.piercing);
            EXPECT_EQ(shot->modifiers.flyOverWalls, k.flyOverWalls);
            EXPECT_EQ(shot->modifiers.strongerPush, k.strongerPush);
            EXPECT_EQ(shot->modifiers.attachedDurationTicks, k.attachedTicks);
            if (k.subtype == 9) {
                EXPECT_EQ(shot->spawnCount, k.spawnCount);
            }
        }
        if (player->gadget != nullptr) {
            EXPECT_EQ(player->gadget->active, k.stillActive);
        }
        EXPECT_EQ(c->knockedBack, k.pushed);
        EXPECT_EQ(c->faceAwayWhilePushed, k.pushed);
    }
}

TEST_F(BotBattleTest, AnAttackAbilityLeavesItsStatusOnItsUser) {
    // The duelist's main attack leaves a 25 % damage boost for two seconds; the same row with a parting
    // shot fires the ability's arrow at the enemy nearby when the status ends.
    struct Case {
        const char* label;
        int32_t statusKind;
        int32_t expectedBonusWhileOn;
        bool expectedPartingShot;
    };
    const Case cases[] = {{"damage boost", 2, 25, false}, {"parting shot", 13, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        LocalBattleOptions options;
        options.mode = 1;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const ObjectRow* sample = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("duelist")));
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->abilities[0].statusKind, 2);
        EXPECT_EQ(sample->abilities[0].statusTimeMs, 2000);
        EXPECT_EQ(sample->abilities[0].statusValue, 25);
        ObjectRow changed = *sample;
        changed.globalId = sample->globalId + 900; // another row of table 16
        if (k.statusKind == 13) {
            changed.abilities[0].statusKind = 13;
            changed.abilities[0].statusValue = 3000;
        }
        const ObjectRow* duelist = setup.rows->add(changed);
        battle.setPlayerBot(0, false);
        CharacterObject* c = battle.placeCharacter(0, duelist, 3150, 4950);
        ASSERT_NE(c, nullptr);
        const BattlePlayer* own = battle.getPlayer(0);
        CharacterObject* enemy = nullptr;
        for (int32_t i = 1; i < battle.playerCount && enemy == nullptr; ++i) {
            if (CharacterObject* other = battle.getPlayerCharacter(i); other != nullptr && other->team != own->team) {
                enemy = other;
            }
        }
        ASSERT_NE(enemy, nullptr);
        enemy->setPosition(3150 + 900, 4950, 0); // to the side, out of the attack's line
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        const int32_t bonusBefore = c->damageBonusPercent;
        ASSERT_TRUE(c->useAbilityNamed(String("duelist_shot"), 3150, 3000, false, false));
        for (int i = 0; i < 5; ++i) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
        }
        EXPECT_EQ(c->damageBonusPercent - bonusBefore, k.expectedBonusWhileOn);
        const auto partingShots = [&]() {
            int n = 0;
            for (const GameObject* o : battle.objects.projectiles()) {
                n += o->owner == 0 && static_cast<const ProjectileObject*>(o)->targetId == enemy->id ? 1 : 0;
            }
            return n;
        };
        bool shotSeen = false;
        for (int i = 0; i < 45; ++i) {
            enemy->setPosition(3150 + 900, 4950, 0);
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
            shotSeen = shotSeen || partingShots() > 0;
        }
        EXPECT_EQ(c->damageBonusPercent, bonusBefore); // the boost ends with the status
        EXPECT_EQ(shotSeen, k.expectedPartingShot);
    }
}

TEST_F(BotBattleTest, AnAllySeekingShotSendsTheAllyShotToItsTargetAndSweepShotsAreMarked) {
    struct Case {
        const char* label;
        const char* shot;
        bool withTarget;
        int32_t variant;
        const char* expectedShot; // "" nothing fired
        bool expectedMarked;
    };
    const Case cases[] = {
        {"ordinary shot", "arrow", true, 0, "arrow", false},
        {"ally-seeking shot", "mend_seeker", true, 0, "ally_shot", false},
        {"ally-seeking shot without a target", "mend_seeker", false, 0, "", false},
        {"sweep shot", "arrow", true, 1, "arrow", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        LocalBattleOptions options;
        options.mode = 1;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const ObjectRow* archer = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("archer")));
        const ObjectRow* shot = setup.rows->fromData(DataTables::getTable(6)->findByNameSilent(String(k.shot)));
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->allySeeking, std::string(k.shot) == "mend_seeker");
        battle.setPlayerBot(0, false);
        CharacterObject* c = battle.placeCharacter(0, archer, 3150, 4950);
        ASSERT_NE(c, nullptr);
        CharacterObject* target = battle.placeCharacter(-1, archer, 3150, 4000);
        ASSERT_NE(target, nullptr);
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        const size_t before = battle.objects.projectiles().size();
        c->patternVariant = k.variant;
        c->markShots = false;
        c->patternShots = 0;
        c->lastAttackTick = -1000;
        c->attack(k.withTarget ? target : nullptr, 3150, 4000, 500, 0, shot, 0, false, 1, 0);
        const auto& shots = battle.objects.projectiles();
        if (k.expectedShot[0] == 0) {
            EXPECT_EQ(shots.size(), before);
            continue;
        }
        ASSERT_EQ(shots.size(), before + 1);
        const auto* fired = static_cast<const ProjectileObject*>(shots.back());
        EXPECT_EQ(std::string(fired->row->data->getName().view()), k.expectedShot);
        EXPECT_EQ(fired->marked, k.expectedMarked);
        if (std::string(k.expectedShot) == "ally_shot") {
            EXPECT_EQ(fired->targetId, target->id);
        }
    }
}

TEST_F(BotBattleTest, UnderShotPatternElevenTheAbilitysVariantPicksTheShotAndRaisesTheDamage) {
    // A duelist with shot pattern 11 whose main attack has a bolt as second projectile; variant 0 fires the
    // arrow at the plain damage, variants 1 and 2 the bolt at 20 % and 40 % more.
    struct Case {
        int32_t variant;
        const char* expectedShot;
        int32_t damagePercent;
    };
    const Case cases[] = {{0, "arrow", 100}, {1, "bolt", 120}, {2, "bolt", 140}};
    int32_t plainDamage = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant);
        LocalBattleOptions options;
        options.mode = 1;
        LocalBattleSetup setup;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, setup, result)) << result.error;
        Battle& battle = *setup.battle;
        const ObjectRow* sample = setup.rows->fromData(DataTables::getTable(16)->findByNameSilent(String("duelist")));
        const GameData* bolt = DataTables::getTable(6)->findByNameSilent(String("bolt"));
        ASSERT_NE(sample, nullptr);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(sample->abilities[0].variant, 1);
        EXPECT_EQ(sample->abilities[0].variantPercent, 20);
        ObjectRow changed = *sample;
        changed.globalId = sample->globalId + 901; // another row of table 16
        changed.patternVariant = 11;
        changed.abilities[0].variant = k.variant;
        changed.abilities[0].projectile2Id = bolt->getGlobalId();
        const ObjectRow* duelist = setup.rows->add(changed);
        battle.setPlayerBot(0, false);
        CharacterObject* c = battle.placeCharacter(0, duelist, 3150, 4950);
        ASSERT_NE(c, nullptr);
        battle.beginInputFrame();
        battle.step(nullptr, nullptr);
        ASSERT_TRUE(c->useAbilityNamed(String("duelist_shot"), 3150, 3000, false, false));
        const ProjectileObject* fired = nullptr;
        for (int i = 0; i < 10 && fired == nullptr; ++i) {
            battle.beginInputFrame();
            battle.step(nullptr, nullptr);
            for (const GameObject* o : battle.objects.projectiles()) {
                if (o->owner == 0 && fired == nullptr) {
                    fired = static_cast<const ProjectileObject*>(o);
                }
            }
        }
        ASSERT_NE(fired, nullptr);
        EXPECT_EQ(std::string(fired->row->data->getName().view()), k.expectedShot);
        if (k.variant == 0) {
            plainDamage = fired->damage;
            EXPECT_GT(plainDamage, 0);
        } else {
            EXPECT_EQ(fired->damage, plainDamage * k.damagePercent / 100);
        }
    }
}

TEST_F(BotBattleTest, APlacedObjectTakesItsFuseFlightAndLifetimeFromItsRow) {
    ObjectRowCache rows;
    const ObjectRow* healer = rows.fromData(DataTables::getTable(18)->findByNameSilent(String("Healer")));
    ASSERT_NE(healer, nullptr);
    ASSERT_EQ(healer->kind, 32);
    std::unique_ptr<GameObject> made(createGameObject(healer));
    const auto* spot = static_cast<const GameObjectType3*>(made.get());
    EXPECT_EQ(spot->fuse, 700);      // Int2
    EXPECT_EQ(spot->lifetime, 5);    // Int3
    EXPECT_EQ(spot->flightTotal, 750);
    // The same column is the flight time of kind 14; a lifetime of 0 or less leaves the object unlimited.
    ObjectRow crystal = *healer;
    crystal.kind = 14;
    crystal.lifetimeTicks = 0;
    GameObjectType3 flying(&crystal);
    EXPECT_EQ(flying.flightLeft, 700);
    EXPECT_EQ(flying.flightTotal, 700);
    EXPECT_EQ(flying.fuse, 0);
    EXPECT_EQ(flying.lifetime, 0);
}

TEST_F(BotBattleTest, TheSampleRowsCarryTheBattleRolesTheBattleReads) {
    // Every role the battle reads from a data column has a sample row that sets it, so a local battle
    // shows it: attack kinds, pushes, the areas that shots and deaths leave, the score race's objects.
    struct Case {
        int table;
        const char* name;
        int kind;
        int attackKind;
        int shotCount;
        int spread;
        int pushAmount;
        const char* area; // the table-17 row it leaves, "" none
        int size;
        int durationMs;
        bool triggers;
        int triggerRadius;
    };
    const Case cases[] = {
        {16, "archer", 0, 1, 2, 150, 0, "", 0, 0, false, 0},             // bursts
        {16, "knight", 0, 2, 2, 60, 0, "knight_fall", 0, 0, false, 0},  // paired shots, a fire where it falls
        {6, "arrow_volley", 0, 0, 0, 0, 30, "volley_blast", 0, 0, false, 0},
        {6, "arrow", 0, 0, 0, 0, 0, "", 0, 0, false, 0},
        {17, "volley_blast", 23, 0, 0, 0, 0, "", 120, 0, false, 0},     // a blast
        {17, "knight_fall", 31, 0, 0, 0, 0, "", 150, 2000, false, 0},   // a lingering area
        {18, "Mine", 5, 0, 0, 0, 0, "", 0, 0, false, 0},                // the pick-up spawner
        {18, "Totem", 3, 0, 0, 0, 0, "", 0, 0, true, 2},                // the pick-up
    };
    ObjectRowCache rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataTable* table = DataTables::getTable(c.table);
        ASSERT_NE(table, nullptr);
        const ObjectRow* row = rows.fromData(table->findByNameSilent(String(c.name)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, c.kind);
        EXPECT_EQ(row->attackKind, c.attackKind);
        EXPECT_EQ(row->shotCount, c.shotCount);
        EXPECT_EQ(row->spread, c.spread);
        EXPECT_EQ(row->pushAmount, c.pushAmount);
        const ObjectRow* area = rows.find(row->areaRowId);
        EXPECT_EQ(area != nullptr ? std::string(area->data->getName().view()) : std::string(), c.area);
        EXPECT_EQ(row->size, c.size);
        EXPECT_EQ(row->durationMs, c.durationMs);
        EXPECT_EQ(row->triggers, c.triggers);
        EXPECT_EQ(row->triggerRadius, c.triggerRadius);
    }
    const ObjectRow* archer = rows.fromData(DataTables::getTable(16)->findByNameSilent(String("archer")));
    EXPECT_EQ(archer->patternVariant, 2); // the pattern of the attacks an ability begins
    // The volley's arrows share their hits; the plain arrow's do not (one arrow flies alone).
    EXPECT_TRUE(rows.fromData(DataTables::getTable(6)->findByNameSilent(String("arrow_volley")))->sharedHits);
    EXPECT_FALSE(rows.fromData(DataTables::getTable(6)->findByNameSilent(String("arrow")))->sharedHits);
    EXPECT_EQ(archer->shotsPerVolley, 2);
    // A templated shot takes the template's columns, also those read by name (the thorn's LeavesMap and
    // HitTile), and keeps its own of the columns a template does not supply (Int15).
    const ObjectRow* seer = rows.fromData(DataTables::getTable(6)->findByNameSilent(String("thorn_seer")));
    ASSERT_NE(seer, nullptr);
    EXPECT_TRUE(seer->offMap);
    EXPECT_TRUE(seer->hitTileFlag);
    EXPECT_TRUE(seer->breaksSoftTiles);
    EXPECT_EQ(seer->bonusChargePercent, 20);
    EXPECT_TRUE(rows.find(DataTables::getTable(17)->findByNameSilent(String("volley_blast"))->getGlobalId())->isBlastKind());
    EXPECT_FALSE(rows.find(DataTables::getTable(17)->findByNameSilent(String("knight_fall"))->getGlobalId())->isBlastKind());
}

TEST_F(BotBattleTest, TheKnightsAbilityRowsCarryTheSlotColumns) {
    // The knight's first ability is its main attack (type 0) and its second the super (a dash); the
    // archer's only ability is not an attack, so it is the archer's super.
    ObjectRowCache rows;
    const ObjectRow* knight = rows.fromData(DataTables::getTable(16)->findByNameSilent(String("knight")));
    ASSERT_NE(knight, nullptr);
    const AbilityRowInfo& shot = knight->abilities[0];
    EXPECT_EQ(shot.type, 0);
    EXPECT_EQ(shot.shots, 2);
    EXPECT_EQ(shot.size, 60);
    EXPECT_EQ(shot.rangeSubTiles, 10);
    EXPECT_EQ(shot.cooldownMs, 800);
    EXPECT_EQ(shot.chargeTimeMs, 900);
    EXPECT_EQ(shot.uses, 3);
    EXPECT_EQ(shot.damage, 760);
    EXPECT_EQ(shot.levelDamage, 40);
    EXPECT_TRUE(shot.aimsAtPoint);
    EXPECT_TRUE(shot.performsAttack);
    EXPECT_FALSE(shot.consumesCharges);
    EXPECT_EQ(shot.projectileId, knight->projectileId); // the arrow
    EXPECT_EQ(knight->abilities[1].type, 2);
    const ObjectRow* archer = rows.fromData(DataTables::getTable(16)->findByNameSilent(String("archer")));
    EXPECT_EQ(archer->abilities[0].type, 1);
    EXPECT_FALSE(archer->abilities[1].present());
}

TEST_F(BotBattleTest, BotsAttackThroughTheirSlotsUseTheirSupersAndTakePerksOnlyWithBotGear) {
    LocalBattleOptions options;
    options.seed = 4; // a battle in which the bots reach their supers
    const LocalBattleResult r = runLocalBattle(options);
    ASSERT_TRUE(r.ok) << r.error;
    int slotAttacks = 0;
    int supers = 0;
    std::vector<int> perks;
    for (const LocalPlayerResult& p : r.players) {
        slotAttacks += p.abilityAttacks;
        supers += p.supers;
        perks.push_back(p.perk);
        if (p.character != "knight") {
            EXPECT_EQ(p.abilityAttacks, 0) << p.name; // the archer's main attack is its own
        }
    }
    EXPECT_GT(slotAttacks, 0);
    EXPECT_GT(supers, 0);
    // Without bot gear the bots play without a perk, at level 1; team 0 takes the first half of the slots.
    EXPECT_EQ(perks, (std::vector<int>{-1, -1, -1, -1, -1, -1}));
    for (size_t i = 0; i < r.players.size(); ++i) {
        EXPECT_EQ(r.players[i].team, i < 3 ? 0 : 1);
        EXPECT_EQ(r.players[i].name, std::to_string(i + 1)); // a bot is named by its running number
    }
    for (const LocalPlayerResult& p : r.players) {
        EXPECT_EQ(p.level, 1);
    }
    // With bot gear each bot gets a loadout of level 11.
    setBattleBotGearSwitch(true);
    const LocalBattleResult geared = runLocalBattle(options);
    setBattleBotGearSwitch(false);
    ASSERT_TRUE(geared.ok) << geared.error;
    for (const LocalPlayerResult& p : geared.players) {
        EXPECT_EQ(p.level, 11);
    }
}

TEST_F(BotBattleTest, BadOptionsAreRefusedWithAMessage) {
    struct Case {
        int32_t mode;
        const char* map;
        int32_t bots;
        const char* error;
    };
    const Case cases[] = {
        {5, "", -1, "unknown mode 5"},
        {0, "nowhere", -1, "unknown map nowhere for mode 0"},
        {0, "", 1, "--bots takes 2 to 6 in mode 0"},
        {0, "", 7, "--bots takes 2 to 6 in mode 0"},
    };
    for (const Case& c : cases) {
        LocalBattleOptions options;
        options.mode = c.mode;
        options.map = c.map;
        options.bots = c.bots;
        const LocalBattleResult r = runLocalBattle(options);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(BotBattleTest, TheSameSeedGivesTheSameBattleAndOtherSeedsDiffer) {
    LocalBattleOptions options;
    options.seed = 5;
    options.maxTicks = 1500;
    const LocalBattleResult a = runLocalBattle(options);
    const LocalBattleResult b = runLocalBattle(options);
    options.seed = 6;
    const LocalBattleResult c = runLocalBattle(options);
    ASSERT_TRUE(a.ok && b.ok && c.ok);
    EXPECT_EQ(a.snapshotHash, b.snapshotHash);
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_NE(a.snapshotHash, c.snapshotHash);
}

// Nothing of one battle carries over into the next one of the process: a battle run after others of other
// modes, seeds and switches gives the hash it gives first.
TEST_F(BotBattleTest, ABattleAfterOthersGivesTheHashItGivesFirst) {
    LocalBattleOptions options;
    options.mode = 1;
    options.map = "meadow_night";
    options.seed = 20261217u;
    options.maxTicks = 600;
    const LocalBattleResult first = runLocalBattle(options);
    ASSERT_TRUE(first.ok) << first.error;
    for (const int32_t mode : {0, 20}) {
        LocalBattleOptions other;
        other.mode = mode;
        other.seed = 7;
        other.maxTicks = 300;
        EXPECT_TRUE(runLocalBattle(other).ok) << "mode " << mode;
    }
    setBattleDebugSwitch(true);
    LocalBattleOptions debugRun = options;
    debugRun.seed = 3;
    EXPECT_TRUE(runLocalBattle(debugRun).ok);
    setBattleDebugSwitch(false);
    const LocalBattleResult again = runLocalBattle(options);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.snapshotHash, first.snapshotHash);
    EXPECT_EQ(again.ticks, first.ticks);
}

TEST_F(BotBattleTest, TheGoldenWholeBattleHashesToTheStoredValue) {
    // Moved when bots began to see only what is in view and not hidden (and to remember it briefly), and
    // when the sample characters gained their attack kinds (bursts, paired shots), the volley its push and
    // blast and the knight the fire it leaves where it falls, and when shots began to sweep their path
    // for targets instead of testing only where they stand, and when the attack readiness began to show
    // the reload and the archer's bursts to sweep across its spread, and when abilities began to charge
    // over time and hits to charge the player's super instead (the knight attacking through its main
    // attack slot, the supers gated by the super charge, the second and third pairs walking with the
    // distance perks, and a fallen character's carried shots ending with it), and when the bots became of
    // level 7 (six twentieths more hit points, ability level 6 for the knight's level damage), and when
    // the bots began to weigh goals (fight, retreat, the mode's objective) at their difficulty's pace, to
    // hold a newly usable super back for one think and to use their abilities under the bots' rules (the
    // hesitation, aim jitter and plan draws come from the shared generator), and when a shot stopped by a
    // wall began to record finish reason 4 with the wall's cell (it was 3, which names a hit object), and
    // when the bots began to be added by the battle itself (team 0 the first half of the slots, rows drawn
    // from the battle's generator and drawn again while a teammate plays the row, named by their number)
    // and placed by the first placement, and when the volley's three arrows began to share their hits
    // (an enemy one arrow hit is passed by the other two), and when the sample data gained a third playable
    // character, the mage (ring shots carrying its secondary attack, a recall as its super), which the bots'
    // row draws now pick from too.
    // Moved again when the snapshots began to carry each ability slot's charge (the rows' charge counts),
    // and when regeneration became its own tick phase (every 20 ticks from the last healing step, not on
    // the battle clock's seconds) with the hit direction recorded, and when a retreating bot without cover
    // began to take the way out opposite a free direction (one more draw) and a dodging bot facing a wall a
    // free spot at its view's reach.
    // Moved again when a dash began to carry its state (kind, elapsed ticks, the enemy it goes for, which
    // breaks it off by getting away) and dashes began to travel their path instead of standing still.
    // Moved again when every hit on a character began to go through the one damage operation (player
    // hits now pass its checks of untargetable and protected targets and its last stand; the hit markers,
    // the statistics by target kind and the meter they feed travel in the snapshots), when a super's own
    // hits began to charge at the rows' alternative rate (25 % in the sample data) and when a fallen
    // player's slot cooldowns began to come back with its next character.
    // Moved again when the characters of a battle on the device began to wait for the intro before they
    // act (the start delay), as every battle's characters do, and when the bots' point-aimed abilities
    // began to keep inside the view window's reach in units (it was taken in sub-tiles).
    // Moved again when respawn points began to be chosen two seconds ahead (queued, marked by a beacon)
    // on the team's markers, where a drawn point is refused only with anyone within 2,700 units, and
    // when the knight's row began to start its player with a quarter of the super charge.
    // Moved again when every character began to schedule its first periodic action with one draw of the
    // battle's generator on its first tick, and when the movement step became part of the control step
    // (no step while appearing, after the end or while a cast holds the character), and when bots and
    // creatures began to stop for a target in reach and the step's heading to come from the path point
    // behind it, and when a character in a burst began to face the burst's aim.
    // Moved again when a shot row with the keyword Pierce (the sample archer's volley) began to pass
    // through the characters it hits, and when a shot's path began to stop at the nearest of walls and
    // characters (lengthened by 20 units, untargetable characters passed, blast-immune ones solid) with
    // the damage of a row with a finish area left to its area.
    // Moved again when the bots' draws took
    // their half-open ranges and their fight, retreat and roam moves were ordered on every think, and
    // when the shot's own flags began to decide whether a bot fires it, and when strikes began to carry
    // their charge and super flag and attacks to turn the heading of characters that stop for them, and
    // when finished shots began to stay five ticks, and when bots stopped firing volley supers first.
    // Moved again when a shot's flight values (arc, delay) began to come from its row, when a move order
    // began to build its path through the movement step's own path and to stop blocking abilities, and
    // when ring shooters began to fire without a target. Moved again when the snapshot began to send the
    // second ability's queued activation, and when shots took their launch, sweep and finish values from
    // their rows, and when the loadout's perks became perk effects sent with each character. Moved again
    // when each snapshot began to list the kills of its tick (the kill feed's source). Moved again when a
    // dashing character's record began to carry its attack lock (the third status flag). Moved again when a
    // character's record began to name the shot that hit it (its first hit mark). Moved again when each
    // player's record began to say whether its character holds a shield up, and when a player character's
    // record began to carry its upgrades (the boosts it took). Moved again when the header began to name the
    // team the snapshot was written for. Moved again when a kill stopped scoring a point outside the modes
    // that score kills (the team battle's scores stay 0). Moved again when a shot's launch began to take its
    // row's speed, fixed flight time and flag from the data row (a template's values replacing the row's
    // own) and a character's own shots to start at its Int21 height (the mage's 120). Moved again when the
    // first placement stopped counting as a chosen spawn point (each player's position count, which the
    // records carry, starts at 0), and a returning character's super wait and follow timer were set for
    // every character.
    // Moved again when the header's team, the players' shield bit and mode 0's charge pair left the stream,
    // and the end tick became 0 while the battle runs. Moved again when the character records stopped
    // carrying a charge, a boost count, an upgrade count and a marker value after the mark point. Moved
    // again when a shot's hit began to charge what the shot carries and to come from its shooter, shots
    // without damage began to stop on walls, a shot's stopping hit stopped being shared with its siblings,
    // and the attacks' shots began to carry the shooter's damage column as their charge. Moved again when
    // the control step's attacks began to go through the full attack (its reload, and shots fired by
    // fireProjectile with the spread as their deviation), bots without a projectile began to think and the
    // bots' objective rows were found. Moved again when a dying character's shots began to fly on, and when
    // the sample characters' charge rates were set so that a hit, charging by the damage column, still gives
    // about a quarter of the super meter. Moved again when a character kept its target until it attacked,
    // fired on its own only while standing and walked through its arrival tick, owned creatures and turrets
    // began to wander and turn, regeneration stopped waiting after hits, and jump arcs took single-precision
    // steps. Moved again when a second ability of an attack type began to cool both slots from its own
    // active time. Moved again when the control step fired the row's own attack also beside a main attack
    // ability (reloading by that ability's interval, which the sample main attacks now give). Moved again
    // when bots without bot gear lost their perks and levels and the night arena began to scatter stones.
    // Moved again when the shot pattern came only from an attack's begin, shots stopped turning a walker's
    // heading, the shots fed the player's running counter, dying characters took their control step, shots
    // took their curve from the firing code, templated shot rows their template's columns, and the sample
    // mage fired bursts. Moved again when placed and respawned characters began to face their row's start
    // angle (0 too) instead of their team's direction.
    constexpr uint64_t kStoredHash = 0xf71076d76f86e88cull;
    LocalBattleOptions options;
    options.mode = 1;
    options.map = "meadow_night";
    options.seed = 20261217u;
    const LocalBattleResult r = runLocalBattle(options);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.snapshotHash, kStoredHash) << std::hex << "0x" << r.snapshotHash << std::dec << " after " << r.ticks;
}

// The creator may name the first players' characters, rows the bots never draw among them; a name that is
// no character, or more names than players, refuse the battle.
TEST_F(BotBattleTest, TheNamedCharactersTakeTheFirstPlayersAndBadNamesRefuseTheBattle) {
    LocalBattleOptions options;
    options.mode = 1;
    options.seed = 4;
    options.maxTicks = 30;
    options.characters = {"duelist", "warden"};
    const LocalBattleResult r = runLocalBattle(options);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_GE(r.players.size(), 3u);
    EXPECT_EQ(r.players[0].character, "duelist");
    EXPECT_EQ(r.players[1].character, "warden");
    for (size_t i = 2; i < r.players.size(); ++i) {
        EXPECT_NE(r.players[i].character, "duelist");
        EXPECT_NE(r.players[i].character, "warden");
    }
    struct Bad {
        std::vector<std::string> names;
        const char* error;
    };
    for (const Bad& bad : {Bad{{"nobody"}, "unknown character nobody"}, Bad{{"warden_pair"}, "unknown character warden_pair"},
                           Bad{std::vector<std::string>(7, "archer"), "more characters named than the battle has players"}}) {
        SCOPED_TRACE(bad.error);
        LocalBattleOptions refused = options;
        refused.characters = bad.names;
        const LocalBattleResult failed = runLocalBattle(refused);
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.error, bad.error);
    }
}

} // namespace
} // namespace ql::test
