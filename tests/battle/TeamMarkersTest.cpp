#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"

// The team markers: one per player character and one per other living team-owned character, refreshed
// every tick with the markers reused in order, and the value a player's marker carries.

namespace ql::test {
namespace {

class TeamMarkersTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    ObjectRow hero = characterRow(1);
    ObjectRow guard = characterRow(2, 6); // a character of row kind 6: no player character
    std::unique_ptr<Battle> battle = std::make_unique<Battle>(1, 0, 6);

    void SetUp() override {
        battle->setSeed(5);
        ASSERT_TRUE(battle->loadTileMap(kinds, meadowText(), {}));
        for (int i = 0; i < 3; ++i) {
            battle->addPlayer(makePlayer(i == 2 ? 1 : 0, true, &hero));
            battle->placeCharacter(i, &hero, 900 + 600 * i, 1500 + 3000 * (i % 2));
        }
    }
    CharacterObject* placeGuard(int32_t team, int32_t x, int32_t y) {
        CharacterObject* c = battle->placeCharacter(-1, &guard, x, y);
        c->team = team;
        return c;
    }
};

TEST_F(TeamMarkersTest, EveryTeamSeesFromItsCharactersAndReusesItsMarkers) {
    placeGuard(1, 2400, 2400);
    placeGuard(7, 3000, 3000); // no team slot of this battle: no marker
    placeGuard(4, 3300, 3300); // a slot of the mode, but no entry holds it: no marker
    battle->updateTeamMarkers();
    ASSERT_NE(battle->getTeamMarkers(0), nullptr);
    const std::vector<TeamMarker>& team0 = *battle->getTeamMarkers(0);
    const std::vector<TeamMarker>& team1 = *battle->getTeamMarkers(1);
    ASSERT_EQ(team0.size(), 2u);
    ASSERT_EQ(team1.size(), 2u);
    EXPECT_EQ(team0[0].x, 900);
    EXPECT_EQ(team0[1].x, 1500);
    EXPECT_EQ(team1[0].x, 2100); // the player's character first, then the others
    EXPECT_EQ(team1[1].x, 2400);
    EXPECT_EQ(team1[1].radius, 2);
    for (const TeamMarker& m : team0) {
        EXPECT_TRUE(m.filled);
        EXPECT_FALSE(m.markerFlag);
    }
    EXPECT_EQ(battle->getTeamMarkers(2)->size(), 0u);
    EXPECT_EQ(battle->getTeamMarkers(3), nullptr); // beyond the entries
    EXPECT_EQ(battle->getTeamMarkers(7), nullptr);
    EXPECT_EQ(battle->getPlayer(2)->viewX, 2100);

    // A second refresh with the same characters keeps the same markers; a moved one follows.
    const TeamMarker* first = &team0[0];
    battle->getPlayerCharacter(0)->setPosition(1200, 1500, 0);
    battle->updateTeamMarkers();
    EXPECT_EQ(&(*battle->getTeamMarkers(0))[0], first);
    EXPECT_EQ(first->x, 1200);

    // A fallen guard loses its marker at once; a fallen player's character keeps one while its body
    // lies there, and a team whose characters are all gone has no markers left after the refresh.
    for (CharacterObject* c : battle->objects.characters()) {
        if (c->team == 1) {
            c->hitPoints = 0;
        }
    }
    battle->updateTeamMarkers();
    ASSERT_EQ(battle->getTeamMarkers(1)->size(), 1u);
    EXPECT_EQ((*battle->getTeamMarkers(1))[0].x, 2100);
    battle->getPlayerCharacter(2)->corpseTicks = 0;
    battle->beginInputFrame();
    battle->updateTeamMarkers();
    EXPECT_EQ(battle->getTeamMarkers(1)->size(), 0u);
    EXPECT_EQ(battle->getTeamMarkers(0)->size(), 2u);
}

TEST_F(TeamMarkersTest, ACharacterFlaggedToStayUnmarkedGetsNoMarker) {
    ObjectRow hiddenGuard = characterRow(3, 6);
    hiddenGuard.staysUnmarked = true;
    CharacterObject* fromRow = battle->placeCharacter(-1, &hiddenGuard, 2400, 2400);
    fromRow->team = 1;
    EXPECT_TRUE(fromRow->staysUnmarked);
    CharacterObject* flagged = placeGuard(1, 2700, 2700);
    flagged->staysUnmarked = true;
    placeGuard(1, 3000, 3000);
    battle->updateTeamMarkers();
    // The team's player character and the one unflagged guard only.
    const std::vector<TeamMarker>& team1 = *battle->getTeamMarkers(1);
    ASSERT_EQ(team1.size(), 2u);
    EXPECT_EQ(team1[0].x, 2100);
    EXPECT_EQ(team1[1].x, 3000);
}

TEST_F(TeamMarkersTest, APlayersMarkerValueFollowsItsPerkDashAndGadget) {
    ObjectRow areaRow = otherRow(17, 1);
    areaRow.size = 900;
    GameObjectType2 area(&areaRow);
    struct Case {
        const char* what;
        int32_t perkType;  // -1: none
        int32_t perkValue;
        int32_t gadgetKind; // 0: no gadget
        bool gadgetActive;
        int32_t gadgetMode;
        bool linked;
        bool dashing;
        int32_t expected;
    };
    const Case cases[] = {
        {"plain", -1, 0, 0, false, 0, false, false, 2},
        {"wide-reveal gadget", -1, 0, 12, true, 0, false, false, 100},
        {"gadget by the linked area", -1, 0, 12, true, 1, true, false, 3},
        {"gadget by a missing linked object", -1, 0, 12, true, 1, false, false, 2},
        {"gadget of another mode", -1, 0, 12, true, 2, true, false, 2},
        {"idle gadget", -1, 0, 12, false, 0, false, false, 2},
        {"gadget of another kind", -1, 0, 11, true, 0, false, false, 2},
        {"dash perk while dashing", 10, 40, 12, true, 0, false, true, 40},
        {"dashing without the perk", -1, 0, 12, true, 0, false, true, 2},
        {"sight perk without its ability", 135, 6, 12, true, 0, false, false, 2},
    };
    CharacterObject* c = battle->getPlayerCharacter(0);
    BattlePlayer* p = battle->getPlayer(0);
    ASSERT_NE(c, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        p->loadouts[0].perk.perkType = k.perkType;
        p->loadouts[0].perk.values[0] = k.perkValue;
        p->loadouts[0].perk.gadgetKind = k.gadgetKind;
        p->loadouts[0].perk.gadgetMode = k.gadgetMode;
        p->refreshLoadout();
        if (p->gadget != nullptr) {
            p->gadget->active = k.gadgetActive;
        }
        c->attachedObject = k.linked ? &area : nullptr;
        c->inDash = k.dashing;
        EXPECT_EQ(battle->markerValueOf(*c), k.expected);
    }
    c->attachedObject = nullptr;
    // Characters that are not a player's regular character always give 2.
    EXPECT_EQ(battle->markerValueOf(*placeGuard(0, 2400, 2400)), 2);
}

} // namespace
} // namespace ql::test
