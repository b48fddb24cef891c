/*
 * Checks which areas remain after a player places a new one, and that the list stays bounded. Each
 * case writes its starting areas straight into the battle's list, makes one placement call, then
 * compares the whole list in order, so a wrong removal, a wrong addition or a changed order fails.
 */
#include <gtest/gtest.h>

#include "BattleTestSupport.h"

// A player's placed areas: one per spot, and besides the highest kind only one other positive kind.

namespace ql::test {
namespace {

struct Placed {
    int32_t player, x, kind;
};

std::vector<Placed> placedOf(const Battle& battle) {
    std::vector<Placed> out;
    for (const Battle::PlacedArea& a : battle.placedAreas) {
        out.push_back({a.playerIndex, a.x, a.kind});
    }
    return out;
}

// Comparing two vectors of Placed in EXPECT_EQ needs this; it is found because it shares the
// namespace of Placed.
bool operator==(const Placed& a, const Placed& b) { return a.player == b.player && a.x == b.x && a.kind == b.kind; }

TEST(PlacedAreaTest, ASpotHoldsOneAreaAndOnlyTheHighestKindStaysBesideANewKind) {
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    struct Case {
        const char* what;
        int32_t range;              // player 0's area range
        std::vector<Placed> before; // placed in order (x = the spot; y is 500 for all)
        Placed add;
        bool added;
        std::vector<Placed> after;
    };
    // With kinds 3 and 1 in place, a new 2 elsewhere leaves the 3, which is the highest, and
    // removes the 1. An area of kind 0 is kept and still occupies its spot: a 3 placed there is
    // refused.
    const Case cases[] = {
        {"no range: everything stays", 0, {{0, 100, 1}}, {0, 100, 2}, true, {{0, 100, 1}, {0, 100, 2}}},
        {"same spot, other kind: replaced", 5, {{0, 100, 1}}, {0, 100, 2}, true, {{0, 100, 2}}},
        {"same spot, same kind: kept, nothing added", 5, {{0, 100, 2}}, {0, 100, 2}, false, {{0, 100, 2}}},
        {"same spot, no kind: kept, nothing added", 5, {{0, 100, 0}}, {0, 100, 3}, false, {{0, 100, 0}}},
        {"elsewhere: the highest kind stays, another goes", 5, {{0, 100, 3}, {0, 200, 1}}, {0, 300, 2}, true,
         {{0, 100, 3}, {0, 300, 2}}},
        {"elsewhere: same kind and no kind stay", 5, {{0, 100, 2}, {0, 200, 0}}, {0, 300, 2}, true,
         {{0, 100, 2}, {0, 200, 0}, {0, 300, 2}}},
        {"other players' areas are never touched", 5, {{1, 100, 1}}, {0, 100, 2}, true, {{1, 100, 1}, {0, 100, 2}}},
        {"a new area of no kind removes nothing", 5, {{0, 100, 1}, {0, 200, 3}}, {0, 300, 0}, true,
         {{0, 100, 1}, {0, 200, 3}, {0, 300, 0}}},
        {"an unknown player places without the rule", 5, {{0, 100, 1}}, {7, 100, 2}, true, {{0, 100, 1}, {7, 100, 2}}},
    };
    for (const Case& c : cases) {
        Battle battle(1, 1, 2);
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(1, false, hero));
        battle.getPlayer(0)->areaRange = c.range;
        // Player 1 has a range in every case, so its area does not survive merely because its own
        // range is 0.
        battle.getPlayer(1)->areaRange = 5;
        for (const Placed& p : c.before) {
            battle.placedAreas.push_back({p.player, 9, p.x, 500, 100, p.kind});
        }
        EXPECT_EQ(battle.placeArea(c.add.x, 500, 30, c.add.player, 4, c.add.kind), c.added) << c.what;
        EXPECT_EQ(placedOf(battle), c.after) << c.what;
        // A new area is appended, so back() is the new one only if the call added it. The radius
        // of 30 is stored squared, as 900.
        if (c.added) {
            EXPECT_EQ(battle.placedAreas.back().radiusSquared, 900) << c.what;
            EXPECT_EQ(battle.placedAreas.back().value, 4) << c.what;
        }
    }
}

TEST(PlacedAreaTest, TheListIsCappedByDroppingTheOldest) {
    Battle battle(1, 1, 2);
    // Three calls over the cap push out x = 0, 1 and 2, which leaves 3 at the front. Player -1
    // matches no player here, and each area has its own x, so only the cap removes any.
    for (int32_t i = 0; i < static_cast<int32_t>(Battle::kMaxPlacedAreas) + 3; ++i) {
        EXPECT_TRUE(battle.placeArea(i, 0, -5, -1, 0, 1));
    }
    // The assertion stops the test on a wrong size, before front() could read an empty list.
    ASSERT_EQ(battle.placedAreas.size(), Battle::kMaxPlacedAreas);
    EXPECT_EQ(battle.placedAreas.front().x, 3);
    EXPECT_EQ(battle.placedAreas.front().radiusSquared, 0); // a negative radius counts as none
}

} // namespace
} // namespace ql::test
