#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../battle/BattleTestSupport.h"
#include "SampleDataTest.h"
#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/ObjectRow.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"

// What the sample rows change in the auto-aim: a secondary target is left to the secondary search, and an
// overdrive gadget of the player gives its ordinary attacks another shot or lets them pass walls.

namespace ql::test {
namespace {

class AutoAimRowsTest : public SampleDataTest {
protected:
    // A 12000 x 3000 open arena; the shooter of team 0 stands at (6000, 1500).
    void SetUp() override {
        std::string text;
        for (int r = 0; r < 10; ++r) {
            text += std::string(40, '.') + "\n";
        }
        ASSERT_TRUE(map.load(kinds, text, {}, 0));
        shooter = add(1, 0, 6000, "archer");
    }
    ClientCharacterObject* add(int32_t id, int32_t team, int32_t x, const char* character) {
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = id;
        object->team = team;
        object->x = x;
        object->y = 1500;
        object->hitPoints = object->maxHitPoints = 100;
        object->objectRow = &mainRow;
        object->row = DataTables::findInTable(String(character), 16, nullptr);
        EXPECT_NE(object->row, nullptr) << character;
        set.objects.push_back(std::move(object));
        return static_cast<ClientCharacterObject*>(set.objects.back().get());
    }
    AutoAimScene scene() {
        AutoAimScene s;
        s.set = &set;
        s.map = &map;
        return s;
    }

    ObjectRow mainRow; // character kind 0
    TileKindSet kinds = testKinds();
    TileMap map;
    ObjectSet set;
    ClientCharacterObject* shooter = nullptr;
};

TEST_F(AutoAimRowsTest, ASecondaryTargetIsTakenOnlyWhenNoOrdinaryEnemyIsInReach) {
    const auto* tower = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("tower"), 16, nullptr));
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_TRUE(tower->isSecondaryTarget()) << "the sample's tower is a secondary target";
    ASSERT_FALSE(archer->isSecondaryTarget());

    struct Case {
        const char* name;
        bool withKnight; // an ordinary enemy at 1500 units, behind the tower at 600
        bool secondary;
        int32_t expectedId; // 0: none
    };
    const Case cases[] = {
        {"the ordinary search passes the nearer tower for the knight", true, false, 3},
        {"the ordinary search alone takes no tower", false, false, 0},
        {"the secondary search takes the tower, not the knight", true, true, 2},
    };
    for (const Case& c : cases) {
        set.objects.resize(1);
        add(2, 1, 6600, "tower");
        if (c.withKnight) {
            add(3, 1, 7500, "knight");
        }
        const ClientBattleObject* found = findAutoAimTarget(scene(), *shooter, 2000, false, false, AimRules{}, false,
                                                            c.secondary, 0);
        EXPECT_EQ(found != nullptr ? found->id : 0, c.expectedId) << c.name;
    }

    // The frame's update finds no ordinary enemy and falls to the secondary search: the tower is aimed at.
    set.objects.resize(1);
    add(2, 1, 6600, "tower");
    AutoAim aim;
    aim.update(scene(), shooter->id, 0, AimRules{}, 2000, 0.05f);
    EXPECT_EQ(aim.targetId, 2);
    EXPECT_FALSE(aim.isDefault);
}

TEST_F(AutoAimRowsTest, AnOverdriveChangesTheShotOrWallsOfOrdinaryAttacksOnly) {
    ObjectRowCache rows;
    struct Case {
        const char* name;
        const char* gadget; // the entry's gadget row (null: none)
        int32_t kind;       // the entry's gadget kind
        bool active, superAttack;
        const char* shot; // the projectile that replaces the attack's (null: none)
        bool passesWalls;
        int32_t spread = 0; // the spread that replaces the attack's (0: none)
    };
    const Case cases[] = {
        {"the mage's overdrive fires the bolt", "mage_gadget", 23, true, false, "bolt", false},
        {"running or not", "mage_gadget", 23, false, false, "bolt", false},
        {"not for the super", "mage_gadget", 23, true, true, nullptr, false},
        {"nor under another gadget kind", "mage_gadget", 21, true, false, nullptr, false},
        {"the warden's overdrive passes walls", "warden_gadget", 23, true, false, nullptr, true},
        {"a spark changes no attack", "archer_gadget", 21, true, false, nullptr, false},
        {"the knight's overdrive spreads the shots", "knight_overdrive", 23, true, false, nullptr, false, 60},
        {"but not the super's", "knight_overdrive", 23, true, true, nullptr, false, 0},
        {"no gadget row", nullptr, 23, true, false, nullptr, false},
    };
    for (const Case& c : cases) {
        BattlePlayerEntry entry;
        entry.gadgetRow = c.gadget != nullptr ? DataTables::findInTable(String(c.gadget), 23, nullptr) : nullptr;
        if (c.gadget != nullptr) {
            ASSERT_NE(entry.gadgetRow, nullptr) << c.gadget;
        }
        entry.gadgetKind = c.kind;
        entry.gadgetActive = c.active;
        const EntryAttackModifier modifier = entryAttackModifier(&entry, c.superAttack, &rows);
        if (c.shot == nullptr) {
            EXPECT_EQ(modifier.projectile, nullptr) << c.name;
        } else {
            ASSERT_NE(modifier.projectile, nullptr) << c.name;
            ASSERT_NE(modifier.projectile->data, nullptr) << c.name;
            EXPECT_EQ(modifier.projectile->data->getName(), String(c.shot)) << c.name;
            EXPECT_EQ(modifier.projectile->objectType(), 1) << c.name;
        }
        EXPECT_EQ(modifier.passesWalls, c.passesWalls) << c.name;
        EXPECT_EQ(modifier.spread, c.spread) << c.name;
    }
    EXPECT_EQ(entryAttackModifier(nullptr, false, &rows).projectile, nullptr);
}

// A projectile's bounce and wall columns reach the aim with the projectile (the sample push bolt bounces 300
// further and lets breakable walls be; the arrow does neither), also when it replaces the attack's own.
TEST_F(AutoAimRowsTest, TheProjectilesBounceAndWallModeReachTheAim) {
    ObjectRowCache rows;
    const struct {
        const char* shot;
        bool bounces;
        int32_t bounceRange, wallMode;
    } cases[] = {{"push_bolt", true, 300, AimRules::kWallModeSolidOnly}, {"arrow", false, 0, 0}};
    for (const auto& c : cases) {
        const ObjectRow* shot = rows.findByName(6, c.shot);
        ASSERT_NE(shot, nullptr) << c.shot;
        AimRules rules;
        rules.bounces = !c.bounces;
        rules.takeProjectile(shot);
        EXPECT_EQ(rules.bounces, c.bounces) << c.shot;
        EXPECT_EQ(rules.bounceRange, c.bounceRange) << c.shot;
        EXPECT_EQ(rules.wallMode, c.wallMode) << c.shot;
    }
    AimRules none;
    none.takeProjectile(nullptr);
    EXPECT_FALSE(none.bounces);
    EXPECT_EQ(none.wallMode, 0);
}

// The auto-aim's way to a target is tested with the shot's line for a kind-2 attack of flight kind 1 and for
// a projectile with a wall mode or the straight-line column; otherwise (and without a projectile) with the
// movement's line.
TEST_F(AutoAimRowsTest, TheShotsLineTestFollowsTheFlightKindWallModeAndStraightLineColumn) {
    ObjectRowCache rows;
    const struct {
        const char* what;
        int32_t kind, flightKind;
        const char* shot;
        bool straightLine, projectileLine; // straightLine: what the row's column says
    } cases[] = {
        {"kind 2, flight kind 1", 2, 1, nullptr, false, true},
        {"flight kind 1 of another kind", 0, 1, nullptr, false, false},
        {"no projectile", 0, 0, nullptr, false, false},
        {"a shot with wall mode 1", 0, 0, "push_bolt", false, true},
        {"a plain arrow", 0, 0, "arrow", false, false},
        {"a bolt with the straight-line column", 0, 0, "snare_bolt", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AimRules rules;
        if (c.shot != nullptr) {
            const ObjectRow* shot = rows.findByName(6, c.shot);
            ASSERT_NE(shot, nullptr);
            rules.takeProjectile(shot);
        }
        EXPECT_EQ(rules.straightLine, c.straightLine);
        rules.kind = c.kind;
        rules.flightKind = c.flightKind;
        EXPECT_EQ(autoAimUsesProjectileLine(rules), c.projectileLine);
    }
}

// The guide tests the local super's aim with the attack's range, mode 12's extra, the local player's positive
// modifier 35 and 6 for a levelled object.
TEST(GuideAimReach, TheRangeTermsAddUp) {
    const struct {
        const char* name;
        int32_t range, mode, modifier35, level, siegeExtra, reach;
    } cases[] = {
        {"the range alone", 30, 0, -1, 0, 4, 30},
        {"mode 12 adds its extra", 30, 12, -1, 0, 4, 34},
        {"a negative extra adds nothing", 30, 12, -1, 0, -9, 30},
        {"the modifier when positive", 30, 0, 5, 0, 4, 35},
        {"not when negative", 30, 0, -7, 1, 4, 30},
        {"level 2 adds 6", 30, 0, -1, 2, 4, 36},
        {"all of them", 30, 12, 5, 3, 4, 45},
    };
    for (const auto& c : cases) {
        BattlePlayerEntry local;
        if (c.modifier35 != -1) local.stats.emplace_back(ClientBattleManager::kRangeModifier, c.modifier35);
        EXPECT_EQ(ClientBattleManager::guideAimReach(c.range, c.mode, &local, c.level, c.siegeExtra), c.reach) << c.name;
    }
    EXPECT_EQ(ClientBattleManager::guideAimReach(30, 12, nullptr, 2), 36 + ClientBattleManager::kSiegeExtraRange)
        << "without a local entry";
}

// The sector's opening: the super narrows by the owner's second modifier-35 value, other attacks take a
// spread gadget's value (table-23 kind 1, the mage's overdrive of the sample data) in place of their own.
TEST_F(AutoAimRowsTest, TheSectorsSpreadTakesTheModifierAndTheSpreadGadget) {
    const struct {
        const char* name;
        const char* gadget;
        int32_t kind, second35;
        bool superAttack;
        int32_t spread;
    } cases[] = {
        {"an ordinary attack keeps its spread", nullptr, 0, 20, false, 90},
        {"the spread gadget replaces it", "mage_overdrive", 23, -1, false, 40},
        {"under another kind it does not", "mage_overdrive", 21, -1, false, 90},
        {"another overdrive mode does not", "knight_overdrive", 23, -1, false, 90},
        {"the super narrows by the modifier", "mage_overdrive", 23, 20, true, 70},
        {"by no more than its spread", nullptr, 0, 200, true, 0},
        {"a negative modifier narrows nothing", nullptr, 0, -3, true, 90},
    };
    for (const auto& c : cases) {
        BattlePlayerEntry owner;
        owner.gadgetRow = c.gadget != nullptr ? DataTables::findInTable(String(c.gadget), 23, nullptr) : nullptr;
        if (c.gadget != nullptr) {
            ASSERT_NE(owner.gadgetRow, nullptr) << c.gadget;
        }
        owner.gadgetKind = c.kind;
        if (c.second35 != -1) owner.secondStats.emplace_back(ClientBattleManager::kRangeModifier, c.second35);
        EXPECT_EQ(ClientBattleManager::sectorSpread(90, c.superAttack, &owner), c.spread) << c.name;
    }
    EXPECT_EQ(ClientBattleManager::sectorSpread(90, true, nullptr), 90);
}

// The loadout takes the gadget row's mode and named shot into what the battle reads.
TEST_F(AutoAimRowsTest, TheLoadoutCarriesTheGadgetsModeAndShotIntoTheBattle) {
    ObjectRowCache rows;
    const auto* mage = dynamic_cast<const Table23Data*>(DataTables::findInTable(String("mage_gadget"), 23, nullptr));
    ASSERT_NE(mage, nullptr);
    Loadout loadout;
    giveLoadoutGadget(loadout, mage, &rows);
    EXPECT_EQ(loadout.perk.gadgetKind, 23);
    EXPECT_EQ(loadout.perk.gadgetSubtype, 2);
    EXPECT_EQ(loadout.perk.gadgetMode, 2);
    ASSERT_NE(loadout.perk.gadgetRow, nullptr);
    ASSERT_NE(loadout.perk.gadgetRow->data, nullptr);
    EXPECT_EQ(loadout.perk.gadgetRow->data->getName(), String("bolt"));
    // Without the battle's rows no shot is named; a row without a gadget clears them all.
    giveLoadoutGadget(loadout, mage);
    EXPECT_EQ(loadout.perk.gadgetRow, nullptr);
    giveLoadoutGadget(loadout, nullptr, &rows);
    EXPECT_EQ(loadout.perk.gadgetKind, 0);
    EXPECT_EQ(loadout.perk.gadgetSubtype, 0);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// In a battle on the device, a local player who carries the mage's overdrive gets the auto-aim of its ordinary
// attack from the shot the gadget row names.
class AutoAimGadgetBattleTest : public PlayerDeviceBattleTest {
protected:
    void run(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            time_ += 0.05f;
            mode.update(time_, 0.05f);
        }
    }
    float time_ = 0.0f;
};

TEST_F(AutoAimGadgetBattleTest, TheOverdrivesShotGivesTheAutoAimOfTheOrdinaryAttack) {
    run(100); // past the intro
    BattlePlayerEntry* entry = nullptr;
    for (auto& e : state->players) {
        if (e != nullptr && e->index == state->getLocalPlayerIndex()) entry = e.get();
    }
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(state->getLocalCharacter(), nullptr);
    run(5);
    EXPECT_EQ(manager->modifiedShotAims, 0) << "the sample's local gadget is no overdrive";
    // The player carries the mage's overdrive (as the battle's setup hands it to the entry).
    entry->gadgetRow = DataTables::findInTable(String("mage_gadget"), 23, nullptr);
    ASSERT_NE(entry->gadgetRow, nullptr);
    entry->gadgetKind = 23;
    run(5);
    EXPECT_GT(manager->modifiedShotAims, 0);
}

} // namespace
} // namespace ql::test
