/*
 * Sets up a small battle with one character, writes straight into that character's fields and
 * checks what comes out. One test builds a whole snapshot and reads the character's record back
 * from it. The other calls the removal handler directly, so the object it names stays in the
 * battle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "BattleTestSupport.h"
#include "battle/BattleSnapshot.h"
#include "core/BitStream.h"

// A character's links: objects tied to it with two small values, sent in its snapshot record, and kept
// (with no object) when the object leaves; and what else the character forgets of a removed object.

namespace ql::test {
namespace {

class CharacterLinksTest : public ::testing::Test {
protected:
    TileKindSet kinds = testKinds();
    // Declared before the hero row, which is added through it, and before the battle, which is
    // therefore destroyed first.
    ObjectRowCache rows;
    const ObjectRow* hero = rows.add(characterRow(1));
    Battle battle{1, 0, 6};
    CharacterObject* character = nullptr;

    void SetUp() override {
        ASSERT_TRUE(battle.loadTileMap(kinds, meadowText(), {}));
        battle.addPlayer(makePlayer(0, false, hero));
        battle.addPlayer(makePlayer(1, true, hero));
        character = battle.placeCharacter(0, hero, 1650, 1650);
        // A fatal failure here skips the test body, so the tests use the pointer unchecked.
        ASSERT_NE(character, nullptr);
        battle.tick = 300;
    }
    std::vector<std::pair<int32_t, int32_t>> sentLinks() {
        BattleSnapshot s;
        EXPECT_TRUE(snapshotSeenByFirstPlayer(battle, rows, s));
        for (const ObjectRecord& r : s.objects) {
            if (r.id == character->id) {
                return r.character.links;
            }
        }
        // Without this failure a missing record would look like a character with no links.
        ADD_FAILURE() << "no record of the character";
        return {};
    }
};

TEST_F(CharacterLinksTest, TheLinksTravelInTheRecordSecondValueFirst) {
    EXPECT_TRUE(sentLinks().empty());
    CharacterObject* other = battle.placeCharacter(1, hero, 1950, 1650);
    character->links.push_back({other, 3, 12});
    character->links.push_back({nullptr, 0, 7});
    // The object itself is not in the pair, and a link without one is still sent: {nullptr, 0, 7}
    // arrives as {7, 0}.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{12, 3}, {7, 0}};
    EXPECT_EQ(sentLinks(), expected);
    // Values beyond the record's four bits are held at its bounds; the record carries eight links at most.
    character->links.assign(10, {other, 40, -2});
    // 40 is held at 15 and -2 at 0, then the order swaps, giving {0, 15}.
    const std::vector<std::pair<int32_t, int32_t>> capped(8, {0, 15});
    EXPECT_EQ(sentLinks(), capped);
}

TEST_F(CharacterLinksTest, ARemovedObjectIsForgottenEverywhereButItsLinkEntryStays) {
    CharacterObject* gone = battle.placeCharacter(1, hero, 1950, 1650);
    CharacterObject* a = battle.placeCharacter(1, hero, 2250, 1650);
    CharacterObject* b = battle.placeCharacter(1, hero, 2550, 1650);
    character->target = gone;
    character->hasTarget = true;
    character->carriedItem = gone;
    character->dashTarget = gone;
    character->knownEnemies = {a, gone, b};
    // Runs parallel to the enemies: dropping index 1 must drop tick 2 as well, leaving {1, 3}.
    character->knownEnemyTicks = {1, 2, 3};
    character->links = {{gone, 1, 2}, {a, 3, 4}};
    character->onObjectRemoved(gone, gone->id);
    EXPECT_EQ(character->target, nullptr);
    EXPECT_FALSE(character->hasTarget);
    EXPECT_EQ(character->carriedItem, nullptr);
    EXPECT_EQ(character->dashTarget, nullptr);
    EXPECT_EQ(character->knownEnemies, (std::vector<CharacterObject*>{a, b}));
    EXPECT_EQ(character->knownEnemyTicks, (std::vector<int32_t>{1, 3}));
    // The emptied entry keeps its place, so the link to the remaining object is still at index 1.
    ASSERT_EQ(character->links.size(), 2u);
    EXPECT_EQ(character->links[0].object, nullptr);
    EXPECT_EQ(character->links[0].first, 1);
    EXPECT_EQ(character->links[0].second, 2);
    EXPECT_EQ(character->links[1].object, a);
}

} // namespace
} // namespace ql::test
