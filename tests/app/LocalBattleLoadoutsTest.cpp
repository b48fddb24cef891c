#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "CurrentHome.h"
#include "app/LocalBattleLoadouts.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

const GameData* tableRow(const char* name, int table) { return DataTables::findInTable(String(name), table, nullptr); }

struct FlagsReset {
    ~FlagsReset() {
        setLocalFixedLoadout(false);
        setLocalSecondEntry(false);
    }
};

// The level and the kind-4 entry of each roster character: the player's own without the fixed-loadout
// flag, level 11 with the character's first entry in place of a missing one with it; the kind-5 entry
// only with the second-entry flag.
TEST(LocalBattleLoadouts, TheFixedLoadoutFlagDecidesTheLevelAndWhetherDefaultEntriesStandIn) {
    registerAllDataClasses();
    ASSERT_TRUE(test::useSampleContent(23));
    const GameData* knight = tableRow("knight", 16);
    const GameData* archer = tableRow("archer", 16);
    const GameData* charge = tableRow("knight_charge", 23); // the knight's only kind-4 entry
    ASSERT_TRUE(knight && archer && charge);
    ASSERT_EQ(defaultEntryOfKind(knight, 4), charge);
    EXPECT_EQ(defaultEntryOfKind(archer, 4), nullptr);
    EXPECT_EQ(defaultEntryOfKind(knight, 5), nullptr);
    FlagsReset reset;

    struct Case {
        bool fixed;
        bool ownsCharge;
        int32_t knightLevel, archerLevel;
        const GameData* knightEntry;
    };
    const Case cases[] = {
        {false, true, 7, 3, charge},
        {false, false, 7, 3, nullptr}, // no stand-in without the flag
        {true, false, 11, 11, charge},
        {true, true, 11, 11, charge},
    };
    for (const Case& c : cases) {
        setLocalFixedLoadout(c.fixed);
        setLocalSecondEntry(true);
        PlayerState player;
        player.setLevel(knight, 7);
        player.setLevel(archer, 3);
        if (c.ownsCharge) {
            player.markItemOwned(charge);
        }
        const std::vector<LocalBattleLoadout> loadouts =
            buildLocalBattleLoadouts({knight, nullptr, archer}, &player, nullptr);
        ASSERT_EQ(loadouts.size(), 2u) << c.fixed << c.ownsCharge; // the null entry is skipped
        EXPECT_EQ(loadouts[0].character, knight);
        EXPECT_EQ(loadouts[0].level, c.knightLevel) << c.fixed << c.ownsCharge;
        EXPECT_EQ(loadouts[0].kind4Row, c.knightEntry) << c.fixed << c.ownsCharge;
        EXPECT_EQ(loadouts[1].character, archer);
        EXPECT_EQ(loadouts[1].level, c.archerLevel) << c.fixed << c.ownsCharge;
        EXPECT_EQ(loadouts[1].kind4Row, nullptr);
    }
}

// With the fixed-loadout flag a character that the current selection (the player's member of the home's
// room) plays takes that selection's entries, each missing one from the player's or the default; another
// character, or a battle without the flag, does not read the selection.
TEST(LocalBattleLoadouts, WithTheFixedFlagTheSelectionsEntriesComeFirstForItsCharacter) {
    registerAllDataClasses();
    ASSERT_TRUE(test::useSampleContent(23));
    const GameData* knight = tableRow("knight", 16);
    const GameData* archer = tableRow("archer", 16);
    const GameData* charge = tableRow("knight_charge", 23); // the knight's default kind-4 entry
    const GameData* volley = tableRow("archer_volley", 23);
    ASSERT_TRUE(knight && archer && charge && volley);
    FlagsReset reset;
    setLocalSecondEntry(true);

    struct Case {
        const char* name;
        bool fixed;
        const GameData* plays;                 // the selection's character (null: no selection)
        std::array<const GameData*, 2> chosen; // its entries of kinds 4 and 5
        const GameData* kind4, *kind5;         // the knight's loadout
        int32_t level;
    };
    const Case cases[] = {
        {"both chosen", true, knight, {volley, charge}, volley, charge, 11},
        {"kind 4 not chosen", true, knight, {nullptr, volley}, charge, volley, 11},
        {"another character", true, archer, {volley, volley}, charge, nullptr, 11},
        {"no selection", true, nullptr, {}, charge, nullptr, 11},
        {"without the flag", false, knight, {volley, volley}, nullptr, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLocalFixedLoadout(c.fixed);
        PlayerState player;
        player.setLevel(knight, 4);
        TeamRoom::Member member;
        member.characterRow = c.plays;
        member.itemRows = c.chosen;
        const std::vector<LocalBattleLoadout> loadouts =
            buildLocalBattleLoadouts({knight}, &player, nullptr, c.plays != nullptr ? &member : nullptr);
        ASSERT_EQ(loadouts.size(), 1u);
        EXPECT_EQ(loadouts[0].level, c.level);
        EXPECT_EQ(loadouts[0].kind4Row, c.kind4);
        EXPECT_EQ(loadouts[0].kind5Row, c.kind5);
    }
}

// The two selections come from the home context's group of the character, each with whether the group's
// rows hold it; a character without a group has none.
TEST(LocalBattleLoadouts, TheSelectionsComeFromTheContextGroupOfTheCharacter) {
    registerAllDataClasses();
    ASSERT_TRUE(test::useSampleContent(23));
    const GameData* knight = tableRow("knight", 16);
    const GameData* archer = tableRow("archer", 16);
    const GameData* held = tableRow("knight_charge", 23);
    const GameData* notHeld = tableRow("archer_volley", 23);
    ASSERT_TRUE(knight && archer && held && notHeld);
    HomeContext context;
    auto group = std::make_unique<RowGroup>();
    group->head = knight;
    group->rows = {held};
    group->second = held;
    group->third = notHeld;
    context.rowGroups.add(std::move(group));
    PlayerState player;
    const std::vector<LocalBattleLoadout> loadouts = buildLocalBattleLoadouts({knight, archer}, &player, &context);
    ASSERT_EQ(loadouts.size(), 2u);
    EXPECT_EQ(loadouts[0].selections[0], (TeamRoomSelection{held, 1}));
    EXPECT_EQ(loadouts[0].selections[1], (TeamRoomSelection{notHeld, 0}));
    EXPECT_EQ(loadouts[1].selections[0], (TeamRoomSelection{}));
    EXPECT_EQ(loadouts[1].selections[1], (TeamRoomSelection{}));
    EXPECT_EQ(loadouts[0].kind5Row, nullptr); // the second-entry flag is clear
}

} // namespace
} // namespace ql
