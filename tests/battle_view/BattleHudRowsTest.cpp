/*
 * Checks that the HUD's per-mode behaviour comes from the loaded data rows. The tests fill a
 * ClientBattleState with four players, let BattleHudFrame::of resolve the mode row, its kind and
 * its target score, and either compare that frame with the rows or hand it to a BattleHud whose
 * public fields are read back. Two tests work differently: one walks the tables to see that the
 * sound and music names in use have rows, and one places characters from the data beside the local
 * one to count teammates.
 */
#include <gtest/gtest.h>

#include "HudPlayers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "SampleDataTest.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "core/LocalizedText.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table48Data.h"

// The battle HUD against the shipped data set: the game mode's row gives the announcements their kind,
// target and sounds; the characters give the voices and the teammate count.

namespace ql::test {
namespace {

// The tests look rows up without loading a table themselves, so they rely on the base fixture for
// the data. Scores are given in player order: {2, 0, 1, 0} is two points for team 0 and one for
// team 1.
class BattleHudRowsTest : public SampleDataTest {
protected:
    // Players 0 and 1 on team 0 (the local team, player 0 local), players 2 and 3 on team 1.
    static void players(ClientBattleState& state, int32_t mode, std::vector<int32_t> scores = {0, 0, 0, 0}) {
        hudPlayers(state, scores);
        state.gameMode = mode;
    }
};

TEST_F(BattleHudRowsTest, TheFrameTakesTheModeRowsKindAndTarget) {
    // Mode 3 is the fallback case: with no row offering it the frame gets kind -1 and target 0,
    // while mode 28 takes its target of 15 from the row frenzy.
    const struct {
        int32_t mode;
        const char* row; // null: no row offers the mode
        int32_t kind;
        int32_t target;
    } cases[] = {
        {28, "frenzy", 28, 15},
        {11, "bounty", 11, 0},
        {3, nullptr, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ClientBattleState state;
        players(state, c.mode);
        const BattleHudFrame frame = BattleHudFrame::of(state);
        if (c.row == nullptr) {
            EXPECT_EQ(frame.modeRow, nullptr);
        } else {
            ASSERT_NE(frame.modeRow, nullptr);
            EXPECT_EQ(frame.modeRow->getName(), String(c.row));
        }
        EXPECT_EQ(frame.modeKind, c.kind);
        EXPECT_EQ(frame.targetScore, c.target);
    }
}

// An event row that names another mode row than the one offering the game mode (meadow_map names duel)
// gives the frame that row, the one the screen's intro and music read.
TEST_F(BattleHudRowsTest, TheFrameTakesTheEventRowsModeRow) {
    const GameData* entry = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    const Table48Data* duel = findInTable48(String("duel"), nullptr);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(duel, nullptr);
    ClientBattleState state;
    players(state, 1);
    // The row found by game mode has to be another one than duel. If they were the same, the frame
    // would hold duel even without a look at the event row, and the test would prove nothing.
    ASSERT_NE(findTable48ByGameMode(1), duel);
    state.setEventRow(entry);
    const BattleHudFrame frame = BattleHudFrame::of(state);
    EXPECT_EQ(frame.modeRow, duel);
    EXPECT_EQ(frame.modeKind, duel->getGameMode());
    // A negative value in the row counts as no target: -1 would give a target score of 0, while 8
    // would stay 8.
    EXPECT_EQ(frame.targetScore, std::max(duel->getInt3(), 0));
}

// The centre's overtime message is the one the battle's mode row names: the event row's mode row when it
// names one (meadow_map names duel), not the row offering the game mode.
TEST_F(BattleHudRowsTest, TheOvertimeMessageComesFromTheBattlesModeRow) {
    const GameData* entry = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    auto* duel = const_cast<Table48Data*>(findInTable48(String("duel"), nullptr));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(duel, nullptr);
    const Table48Data* offering = findTable48ByGameMode(1);
    ASSERT_NE(offering, nullptr);
    ASSERT_NE(offering, duel);
    CsvRow* cells = duel->getCsvRow();
    ASSERT_NE(cells, nullptr);
    const int column = cells->getColumnIndex("OvertimeText");
    ASSERT_GE(column, 0);
    // The cell belongs to the loaded table and not to this test, so its text is kept here and
    // written back at the end.
    const String kept = duel->getOvertimeText();
    cells->getTable()->setCell(String("TID_HUD_ENDED"), column, cells->getFirstLine());
    ASSERT_EQ(duel->getOvertimeText(), String("TID_HUD_ENDED"));
    const struct {
        const char* what;
        bool eventRow;
        String message;
    } cases[] = {
        {"the event's mode row", true, localized(String("TID_HUD_ENDED"))},
        {"the row offering the mode", false, *localize(offering->getOvertimeText())},
    };
    // Equal messages would let both cases pass whichever row the HUD had used.
    ASSERT_NE(cases[0].message, cases[1].message);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        players(state, 1, {2, 0, 1, 0});
        if (c.eventRow) {
            state.setEventRow(entry);
        }
        BattleHudFrame frame = BattleHudFrame::of(state);
        // of() has resolved the mode row; the time and the overtime flag are then set by hand, so
        // the centre shows the overtime message without a battle being played up to that point.
        frame.remainingSeconds = 0;
        frame.overtimeStart = true;
        BattleHud hud;
        hud.updatePanels(state, frame, 0.05f);
        EXPECT_TRUE(hud.centreVisible);
        EXPECT_EQ(hud.centreMessage, c.message);
    }
    cells->getTable()->setCell(kept, column, cells->getFirstLine());
}

TEST_F(BattleHudRowsTest, TheScoreRaceOfMode28CountsTowardsTheRowsTarget) {
    // The last seconds win over the score: 3 points with 29 s left give state 2, though the target
    // of 15 is far away. With 100 s left only the distance counts, so 13 gives 0 and 14 gives 1.
    const struct {
        int32_t own;
        int32_t remaining;
        int32_t state;
    } cases[] = {
        {3, 100, 0},  // far from 15
        {13, 100, 0}, // two short
        {14, 100, 1}, // one short: about to win
        {3, 29, 2},   // the last 29 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        ClientBattleState state;
        players(state, 28, {c.own, 0, 2, 0});
        // The target is left as of() took it from the row; the expectations below reckon with 15.
        BattleHudFrame frame = BattleHudFrame::of(state);
        frame.remainingSeconds = c.remaining;
        BattleHud hud;
        hud.updateScoreRace(state, frame);
        ASSERT_TRUE(hud.race[0].shown);
        EXPECT_FALSE(hud.race[1].shown);
        EXPECT_EQ(hud.race[0].state, c.state);
        EXPECT_EQ(hud.race[0].fillFrame, raceFillFrame(c.own, 15, BattleHud::kRaceFillFrames));
    }
}

TEST_F(BattleHudRowsTest, TheScoreAndSummarySoundsAreTheModeRowsOwn) {
    // In game mode 11 the summary sound follows the scorer's team. In mode 28 it follows the two
    // team scores: the scorer is on team 0 in all three cases, yet 5 to 3 gives victory, 2 to 3
    // defeat and 3 to 3 no sound.
    const struct {
        const char* what;
        int32_t mode;
        int32_t team; // the scorer's
        bool summary;
        std::vector<int32_t> scores;
        const char* sound; // "" none
    } cases[] = {
        {"an own score", 11, 0, false, {1, 0, 0, 0}, "score_own"},
        {"the other team's score", 11, 1, false, {0, 0, 1, 0}, "score_other"},
        {"the summary, own scorer", 11, 0, true, {1, 0, 0, 0}, "score_victory"},
        {"the summary, other scorer", 11, 1, true, {0, 0, 1, 0}, "score_defeat"},
        {"the race's summary, ahead", 28, 0, true, {5, 0, 3, 0}, "score_victory"},
        {"the race's summary, behind", 28, 0, true, {2, 0, 3, 0}, "score_defeat"},
        {"the race's summary, level", 28, 0, true, {3, 0, 3, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        players(state, c.mode, c.scores);
        const BattleHudFrame frame = BattleHudFrame::of(state);
        BattleHud hud;
        // The fields are name, team, points, tick and player index; a scorer of team 1 is player
        // 2, the first player on that side.
        hud.scoreEvents.push_back({String("100"), c.team, 1, 0, c.team == 0 ? 0 : 2});
        uint32_t colour = 0;
        hud.buildAnnouncementText(state, frame.modeKind, frame.targetScore, c.summary, colour, frame.modeRow);
        if (c.sound[0] == 0) {
            EXPECT_TRUE(hud.soundsPlayed.empty());
        } else {
            ASSERT_EQ(hud.soundsPlayed.size(), 1u);
            EXPECT_EQ(hud.soundsPlayed[0], String(c.sound));
        }
    }
    // The messages of game mode 11 are the mode row's too.
    const struct {
        int32_t team;
        bool summary;
        const char* key;
    } messages[] = {
        {0, false, "TID_MODE_SCORE_OWN"},
        {1, false, "TID_MODE_SCORE_OTHER"},
        {0, true, "TID_MODE_SCORE_VICTORY"},
        {1, true, "TID_MODE_SCORE_DEFEAT"},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.key);
        ClientBattleState state;
        players(state, 11);
        const BattleHudFrame frame = BattleHudFrame::of(state);
        BattleHud hud;
        hud.scoreEvents.push_back({String("100"), m.team, 2, 0, m.team == 0 ? 0 : 2});
        uint32_t colour = 0;
        // The row's text is a template: <NAME> takes the scorer's name and <N> the points, here
        // 100 and 2.
        EXPECT_EQ(hud.buildAnnouncementText(state, frame.modeKind, frame.targetScore, m.summary, colour, frame.modeRow),
                  battleHudText(m.key).replace(String("<NAME>"), String("100")).replace(String("<N>"), String("2")));
    }
    // Without a mode row the score plays nothing.
    ClientBattleState state;
    players(state, 3, {1, 0, 0, 0});
    BattleHud hud;
    hud.scoreEvents.push_back({String("100"), 0, 1, 0, 0});
    uint32_t colour = 0;
    hud.buildAnnouncementText(state, 3, 0, false, colour);
    EXPECT_TRUE(hud.soundsPlayed.empty());
}

TEST_F(BattleHudRowsTest, EveryNamedHudSoundAndMusicHasItsRow) {
    // The mode rows' four sounds.
    const DataTable* modes = DataTables::getTable(48);
    ASSERT_NE(modes, nullptr);
    ASSERT_GT(modes->rowCount(), 0);
    for (int i = 0; i < modes->rowCount(); ++i) {
        // rowAt gives a general row, so the cast checks that table 48 holds Table48Data before the
        // sound getters are used.
        const auto* row = dynamic_cast<const Table48Data*>(modes->rowAt(i));
        ASSERT_NE(row, nullptr);
        for (const String* name : {&row->getOwnScoreSound(), &row->getOtherScoreSound(), &row->getVictorySound(),
                                   &row->getDefeatSound()}) {
            EXPECT_NE(DataTables::findInTable4(*name), nullptr) << row->getName().c_str() << ": " << name->c_str();
        }
    }
    // The fixed names the HUD plays by, and its overtime music.
    for (const char* name : {"overtime", "wave_start", "counter_rise", "counter_rise_flag", "counter_start", "objective_own",
                             "objective_other", "kill_enemy", "kill_ally", "streak_two", "streak_three", "streak_four",
                             "first_score", "near_target", "match_point"}) {
        EXPECT_NE(DataTables::findInTable4(String(name)), nullptr) << name;
    }
    EXPECT_NE(DataTables::findInTable(String(BattleHud::kOvertimeMusic), 12, nullptr), nullptr);
    // The playable characters' kill voice.
    for (const char* name : {"archer", "knight", "duelist"}) {
        const auto* character = DataTables::findInTableAs<CharacterData>(String(name), 16, nullptr);
        ASSERT_NE(character, nullptr) << name;
        // The voice is looked up by sound slot and appearance; with the default appearance all
        // three characters have to arrive at the same row, kill_voice.
        const Table04Data* voice = character->getSound(BattleHud::kKillVoiceSound, character->getDefaultAppearance());
        ASSERT_NE(voice, nullptr) << name;
        EXPECT_EQ(voice->getName(), String("kill_voice")) << name;
    }
}

TEST_F(BattleHudRowsTest, OnlySelectableTeammatesCountForTheAloneHints) {
    // A selectable character row and one that is not (a summon or a structure).
    const DataTable* characters = DataTables::getTable(16);
    ASSERT_NE(characters, nullptr);
    const CharacterData* selectable = nullptr;
    const CharacterData* other = nullptr;
    for (int i = 0; i < characters->rowCount(); ++i) {
        const auto* row = dynamic_cast<const CharacterData*>(characters->rowAt(i));
        // slot refers to one of the two pointers above, so assigning through it fills that
        // pointer, and the null test keeps the first row found of each kind. A null row would
        // select other but is never stored.
        const CharacterData*& slot = row != nullptr && row->isIntFieldZero() ? selectable : other;
        if (row != nullptr && slot == nullptr) {
            slot = row;
        }
    }
    ASSERT_NE(selectable, nullptr);
    ASSERT_NE(other, nullptr);
    // Objects are counted, not owners: both mates of the last case belong to player 1, yet they
    // count as two teammates and no hint remains.
    const struct {
        const char* what;
        std::vector<const CharacterData*> mates;
        const char* first;
    } cases[] = {
        {"one teammate", {selectable}, "TID_HUD_HINT_ONE_TEAMMATE"},
        {"a teammate's summon only: alone", {other}, "TID_HUD_HINT_ALONE"},
        {"a teammate and a summon", {selectable, other}, "TID_HUD_HINT_ONE_TEAMMATE"},
        {"two teammates", {selectable, selectable}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        players(state, 10);
        state.currentSet = std::make_unique<ObjectSet>();
        auto own = std::make_unique<ClientCharacterObject>();
        own->id = 1;
        own->ownerIndex = 0;
        own->team = 0;
        own->row = selectable;
        state.currentSet->objects.push_back(std::move(own));
        // The local character is named by its id, so this must equal own->id; the mates' ids start
        // at 2 to stay distinct.
        state.ownObjectId = 1;
        int32_t id = 2;
        for (const CharacterData* row : c.mates) {
            auto mate = std::make_unique<ClientCharacterObject>();
            mate->id = id++;
            mate->ownerIndex = 1;
            mate->team = 0;
            mate->row = row;
            state.currentSet->objects.push_back(std::move(mate));
        }
        BattleHud hud;
        // Old text in the line shows that the case with two teammates clears the hint and does not
        // merely leave an empty line as it was.
        hud.hintLines[0] = String("old");
        BattleHudFrame frame;
        frame.remainingSeconds = 100;
        hud.updateHints(state, frame, 0.05f);
        EXPECT_EQ(hud.hintLines[0], String(c.first));
    }
}

} // namespace
} // namespace ql::test
