/*
 * Builds a client state for a game mode, fills the intro panel from it and compares the result.
 * Mode, local team, mirroring and absent players together decide which list and slot a player gets
 * and which sides show. The filled slots are flattened into one string, so a case checks list,
 * slot number, name and order at once. Modifier icon positions and the time left of the intro are
 * checked as plain numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/IntroPanel.h"

// The intro panel's portrait lists, filled by game mode from the client's players.

namespace ql::test {
namespace {

// A state of the mode with players of the teams given (a present flag per player).
std::unique_ptr<ClientBattleState> introState(int32_t mode, std::initializer_list<int32_t> teams, int32_t localTeam,
                                              int32_t absent = -1) {
    auto state = std::make_unique<ClientBattleState>();
    state->setGameMode(mode);
    state->resetPlayers(static_cast<int32_t>(teams.size()));
    int32_t i = 0;
    for (int32_t team : teams) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = team;
        entry->name = String::format("p%d", i);
        // The default of -1 matches no index, so everyone is present unless a test names a player.
        entry->present = i != absent;
        state->appendPlayer(std::move(entry));
        ++i;
    }
    state->localTeam = localTeam;
    return state;
}

std::string introSlots(const IntroPanelFill& fill) {
    // Indexed by the value of IntroList, so the order here has to follow that enum.
    static const char* const names[] = {"A1", "A2", "A3", "B1", "B2", "B3", "B4", "B5", "B6"};
    std::string out;
    for (const IntroSlot& s : fill.slots) {
        // Each slot reads list.slot=name, as in A1.2=p1, in the order in which the panel filled
        // them, with a space only between entries.
        out += std::string(out.empty() ? "" : " ") + names[static_cast<int32_t>(s.list)] + "." +
               std::to_string(s.slot) + "=" + s.name.c_str();
    }
    return out;
}

TEST(IntroPanelTest, ThePlayersFillTheListsOfTheirMode) {
    struct Case {
        const char* what;
        int32_t mode;
        std::initializer_list<int32_t> teams;
        int32_t localTeam;
        bool mirrored;
        int32_t absent;
        const char* slots;
        bool sideA, sideB, separator;
    };
    // Side A is the local team, whichever number it has: with local team 1, p1 goes to A1 and p0
    // to B1. Mirroring turns the slot numbers round, so two local players take 3 and 2 in mode 1,
    // and the two opponents in mode 7 take 2 and 1. An absent player gets no slot, and in mode 24
    // one also moves the others from A3 and B3 to A1 and B1.
    const Case cases[] = {
        {"a team mode", 1, {0, 0, 1, 1}, 0, false, -1, "A1.1=p0 A1.2=p1 B1.1=p2 B1.2=p3", true, true, true},
        {"the local side is the second team", 1, {0, 1}, 1, false, -1, "B1.1=p0 A1.1=p1", true, true, true},
        {"mirrored, from 3 down", 1, {0, 0, 1}, 0, true, -1, "A1.3=p0 A1.2=p1 B1.3=p2", true, true, true},
        {"no opponent present", 1, {0, 0, 1}, 0, false, 2, "A1.1=p0 A1.2=p1", true, false, false},
        {"everyone on one list", 8, {0, 1, 2}, 0, false, 1, "A1.1=p0 A1.2=p2", true, true, true},
        {"mode 7, local team 1", 7, {1, 0, 1, 0}, 1, false, -1, "A3.1=p0 B2.1=p1 A3.2=p2 B2.2=p3", true, true, true},
        {"mode 7 mirrored", 7, {0, 1, 1}, 0, true, -1, "A2.1=p0 B3.2=p1 B3.1=p2", true, true, true},
        {"a caption mode", 6, {0, 1}, 0, false, -1, "", false, false, false},
        {"mode 24 with every seat taken", 24, {0, 1}, 0, false, -1, "A3.1=p0 B3.1=p1", true, true, true},
        {"mode 24 with a seat empty", 24, {0, 1, 1}, 0, false, 2, "A1.1=p0 B1.1=p1", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = introState(c.mode, c.teams, c.localTeam, c.absent);
        const IntroPanelFill fill = fillIntroPanel(*state, c.mirrored);
        EXPECT_EQ(introSlots(fill), c.slots);
        EXPECT_EQ(fill.sideAVisible, c.sideA);
        EXPECT_EQ(fill.sideBVisible, c.sideB);
        EXPECT_EQ(fill.separatorVisible, c.separator);
    }
    // Modes 10 and 18 keep one extra list of side B each.
    auto ten = introState(10, {0, 1}, 0);
    auto eighteen = introState(18, {0, 1}, 0);
    EXPECT_TRUE(fillIntroPanel(*ten, false).listVisible[static_cast<int32_t>(IntroList::kB5)]);
    EXPECT_FALSE(fillIntroPanel(*ten, false).listVisible[static_cast<int32_t>(IntroList::kB6)]);
    EXPECT_TRUE(fillIntroPanel(*eighteen, false).listVisible[static_cast<int32_t>(IntroList::kB6)]);
}

TEST(IntroPanelTest, ModifierIconsAndTheTimeLeft) {
    struct Case {
        std::vector<int32_t> modifiers;
        std::vector<float> x;
    };
    // Icons stand 78 apart with the row centred on the x passed in, 200: three give 122, 200 and
    // 278, and two give 200 - 39 = 161 and 200 + 39 = 239.
    const Case cases[] = {
        {{}, {}}, {{15}, {200.0f}}, {{3, 15, 7}, {122.0f, 200.0f, 278.0f}}, {{1, 2}, {161.0f, 239.0f}},
    };
    for (const Case& c : cases) {
        auto state = introState(1, {0, 1}, 0);
        state->activeModifiers = c.modifiers;
        EXPECT_EQ(fillIntroPanel(*state, false, 200.0f).modifierIconX, c.x);
    }
    // The time comes in as milliseconds and is taken from 6 s: 6 - 1.5 = 4.5. It is not held at
    // zero, so 7000 gives -1.
    EXPECT_FLOAT_EQ(introTimeLeft(false, 1500), 4.5f);
    EXPECT_FLOAT_EQ(introTimeLeft(false, 7000), -1.0f); // past the intro: callers take it as over
    EXPECT_FLOAT_EQ(introTimeLeft(true, 100), 0.0f);
    // At 1000 ms one second has gone, so the full lengths are about 5.417 s for 12 and 9.217 s for
    // 1.
    EXPECT_NEAR(alternativeIntroTimeLeft(12, 1000), 4.416666f, 1e-5f);
    EXPECT_NEAR(alternativeIntroTimeLeft(1, 1000), 8.216666f, 1e-5f);
}

// Game mode 24 with a seat empty: a player of two characters has its name on the side's single-portrait
// clip and both characters in A1 (the first slot named after the player); every filled slot shows its
// marker. Team modes clear their slots first and mark the filled ones; caption modes show no second caption.
TEST(IntroPanelTest, ModeTwentyFourListsEveryCharacterOfAPlayer) {
    auto state = introState(24, {0, 1, 1}, 0, 2);
    // Two entries without a row are enough here: their number decides how many slots p0 takes, and
    // the second slot's name stays empty.
    state->players[0]->characterRows = {nullptr, nullptr};
    const IntroPanelFill fill = fillIntroPanel(*state, false);
    EXPECT_EQ(introSlots(fill), "A1.1=p0 A1.2= B1.1=p1");
    for (const IntroSlot& slot : fill.slots) {
        EXPECT_TRUE(slot.marker);
    }
    // The first slot carries the player's name; the second is flagged to carry its character's
    // name instead.
    EXPECT_TRUE(fill.slots[1].characterName);
    EXPECT_FALSE(fill.slots[0].characterName);
    EXPECT_EQ(fill.singlePortraitName[0], String("p0"));
    EXPECT_EQ(fill.singlePortraitPlayer[0], 0) << "the entry whose name the clip shows";
    EXPECT_TRUE(fill.singlePortraitShown[0]);
    EXPECT_TRUE(fill.singlePortraits);

    auto team = introState(1, {0, 1}, 0);
    const IntroPanelFill teamFill = fillIntroPanel(*team, false);
    EXPECT_TRUE(teamFill.clearTeamSlots);
    EXPECT_TRUE(teamFill.secondCaption);
    // A team mode leaves the caption key null, while mode 12 below has to supply one.
    EXPECT_EQ(teamFill.captionKey, nullptr);
    auto caption = introState(12, {0, 1}, 0);
    const IntroPanelFill captionFill = fillIntroPanel(*caption, false);
    EXPECT_FALSE(captionFill.secondCaption);
    EXPECT_TRUE(captionFill.captionFlag);
    EXPECT_NE(captionFill.captionKey, nullptr);
}

} // namespace
} // namespace ql::test
