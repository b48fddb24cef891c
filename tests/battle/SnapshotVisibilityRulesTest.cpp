#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "BattleTestSupport.h"
#include "battle/BattlePlayer.h"
#include "battle/BattleSnapshot.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"

// Which objects a viewer's snapshot selects, and with what value, by the flags of the objects' rows: on a
// field where the viewer stands in the open, a bush patch lies in its view (in view, but no line of sight)
// and the far end of the map lies out of its view.

namespace ql::test {
namespace {

enum Place { kInBush, kFar, kBelowTheMap };

struct VisibilityCase {
    const char* name;
    int32_t mode;
    int32_t table;       // 6, 17 or 18: the object's row
    bool enemy;          // of the other team
    Place place;
    std::function<void(ObjectRow&)> columns;
    bool selected;       // in the viewer's snapshot
    int32_t value;       // the object's value for the viewer afterwards
    int32_t startValue = 0;
};

class SnapshotVisibilityRulesTest : public ::testing::Test {
protected:
    // Whether the object is in the viewer's snapshot, and its value for the viewer afterwards.
    std::pair<bool, int32_t> snapshotOf(const VisibilityCase& c) {
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* hero = rows.add(characterRow(1));
        ObjectRow objectRow = otherRow(c.table, 1);
        c.columns(objectRow);
        const ObjectRow* row = rows.add(objectRow);
        Battle battle(localVariantOfMode(c.mode), c.mode, getModePlayerCount(c.mode));
        std::string text = openText(9, 40);
        for (int r = 5; r <= 7; ++r) {
            for (int col = 0; col < 9; ++col) {
                text[static_cast<size_t>(col + r * 10)] = 'b';
            }
        }
        EXPECT_TRUE(battle.loadTileMap(kinds, text, {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(1, true, hero));
        battle.placeCharacter(0, hero, tileCentre(4), tileCentre(2));
        battle.tick = 300;
        GameObject* object = createGameObject(row);
        const int32_t y = c.place == kInBush ? tileCentre(7) : c.place == kFar ? tileCentre(37) : 12500;
        object->setPosition(tileCentre(4), y, 0);
        object->team = c.enemy ? 1 : 0;
        object->owner = c.enemy ? 1 : 0;
        EXPECT_TRUE(battle.objects.add(object));
        object->addVisibility(0, c.startValue);
        BattleSnapshot s;
        EXPECT_TRUE(snapshotSeenByFirstPlayer(battle, rows, s, c.mode));
        bool selected = false;
        for (const ObjectRecord& r : s.objects) {
            selected = selected || r.id == object->id;
        }
        return {selected, object->visibilityFor(0)};
    }
    void check(const VisibilityCase* begin, const VisibilityCase* end) {
        for (const VisibilityCase* c = begin; c != end; ++c) {
            SCOPED_TRACE(c->name);
            const auto [selected, value] = snapshotOf(*c);
            EXPECT_EQ(selected, c->selected);
            EXPECT_EQ(value, c->value);
        }
    }
};

TEST_F(SnapshotVisibilityRulesTest, AShotIsSeenByItsRowsTeamModeAndOffMapFlags) {
    const auto clamped = [](ObjectRow& r) { r.mapClamped = true; };
    const auto none = [](ObjectRow&) {};
    const VisibilityCase cases[] = {
        {"map-clamped, mode 10, far", 10, 6, true, kFar, clamped, true, 10},
        {"map-clamped, mode 18, far", 18, 6, true, kFar, clamped, true, 10},
        {"map-clamped, mode 0, far", 0, 6, true, kFar, clamped, false, 0},
        {"map-clamped with the second flag, mode 10", 10, 6, true, kFar,
         [](ObjectRow& r) { r.mapClamped = r.secondVisibilityFlag = true; }, false, 0},
        {"plain, mode 10, far", 10, 6, true, kFar, none, false, 0},
        {"plain, in view behind bushes", 0, 6, true, kInBush, none, true, 1},
        {"may leave the map, beyond its edge", 0, 6, true, kBelowTheMap, [](ObjectRow& r) { r.offMap = true; }, true, 1},
        {"stays on the map, beyond its edge", 0, 6, true, kBelowTheMap, none, false, 0},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(SnapshotVisibilityRulesTest, AnAreaIsSeenByItsOwnerOnlyAndAlwaysVisibleFlags) {
    const auto ownerOnly = [](ObjectRow& r) { r.ownerOnly = true; };
    const auto always = [](ObjectRow& r) { r.alwaysVisible = true; };
    const auto none = [](ObjectRow&) {};
    const VisibilityCase cases[] = {
        // An enemy's owner-only area is skipped: not selected and its value untouched.
        {"owner-only, enemy", 0, 17, true, kInBush, ownerOnly, false, 5, 5},
        {"owner-only, own team", 0, 17, false, kInBush, ownerOnly, true, 1},
        {"always visible, far", 0, 17, true, kFar, always, true, 10},
        {"plain, far", 0, 17, true, kFar, none, false, 0},
        {"plain, behind bushes (no sight test)", 0, 17, true, kInBush, none, true, 1},
    };
    check(std::begin(cases), std::end(cases));
}

TEST_F(SnapshotVisibilityRulesTest, AnEnemyObjectOfTypeThreeSkipsTheSightTestWhenItsRowIsAlwaysVisible) {
    const auto always = [](ObjectRow& r) { r.alwaysVisible = true; };
    const auto none = [](ObjectRow&) {};
    const VisibilityCase cases[] = {
        {"always visible, behind bushes", 0, 18, true, kInBush, always, true, 1},
        {"plain, behind bushes", 0, 18, true, kInBush, none, false, 0},
        {"always visible, far", 0, 18, true, kFar, always, false, 0},
        {"plain, own team, behind bushes", 0, 18, false, kInBush, none, true, 1},
    };
    check(std::begin(cases), std::end(cases));
}

// A lookout gadget (kind 12) of mode 0 shows its team every character wherever it is; one of mode 1 reveals
// only around the object it is tied to, an inactive one nothing.
TEST_F(SnapshotVisibilityRulesTest, OnlyAnActiveLookoutOfModeZeroRevealsEveryCharacterToItsTeam) {
    const struct {
        const char* name;
        int32_t mode; // -1: no gadget
        bool active;
        int32_t value;
    } cases[] = {{"mode 0, active", 0, true, 1}, {"mode 1, active", 1, true, -1}, {"mode 0, idle", 0, false, -1},
                 {"none", -1, false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TileKindSet kinds = testKinds();
        ObjectRowCache rows;
        const ObjectRow* hero = rows.add(characterRow(1));
        Battle battle(1, 0, 6);
        ASSERT_TRUE(battle.loadTileMap(kinds, openText(9, 40), {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(1, true, hero));
        battle.placeCharacter(0, hero, tileCentre(4), tileCentre(2));
        CharacterObject* enemy = battle.placeCharacter(1, hero, tileCentre(4), tileCentre(37));
        battle.tick = 300;
        if (c.mode >= 0) {
            auto gadget = std::make_unique<Gadget>();
            gadget->kind = 12;
            gadget->modeValue = c.mode;
            gadget->active = c.active;
            battle.getPlayer(0)->gadget = std::move(gadget);
        }
        BattleSnapshot s;
        ASSERT_TRUE(snapshotSeenByFirstPlayer(battle, rows, s));
        int32_t value = -1;
        for (const ObjectRecord& r : s.objects) {
            if (r.id == enemy->id) {
                value = r.common.visibility;
            }
        }
        EXPECT_EQ(value, c.value);
    }
}

} // namespace
} // namespace ql::test
