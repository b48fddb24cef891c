/*
 * Builds battle results on the device for a table of modes and checks the fields of each, then the
 * progress track inside one and the entries made from a battle's participants.
 * buildLocalBattleResult takes an outcome argument, a mode, a number that comes back as value20,
 * and a battle that may be null. The result is read by field name and its track through
 * settingsSlotBlock, while fillLocalProgressTrack is also called directly to try step counts and
 * seeds. The data tables are global state, so the clip test unloads them before each build and
 * once more at its end.
 */
#include "net/LocalBattleResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "net/BattleResultTexts.h"
#include "net/EmbeddedHomeRecord.h"
#include "home/HomeSettings.h"

namespace ql {
namespace {

// The first two members go into the build and the rest are expected back. The rows below are
// filled by position, so a member inserted here shifts the values of every row.
struct ModeCase {
    int32_t mode;
    // What the argument leads to depends on the mode: 1 gives outcome 0 in mode 8 but outcome 1 in
    // mode 9, and in mode 7 it takes 5 to give outcome 1.
    int32_t outcomeArgument;
    int32_t kind;
    int32_t outcome;
    int32_t value3;
    int32_t value4;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Number of entries the builder makes up by itself when it gets no battle, such as 6 in mode 3
    // and 1 in mode 14.
    size_t builtEntries;
    int32_t value9;
    int32_t value24;
};

// Flattens the records into plain pairs, so that one comparison covers their count, their order
// and both numbers of each.
std::vector<std::pair<int32_t, int32_t>> pairsOf(const FieldRecord& body) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const FieldRecord& pair : body.at("pairs").records) {
        out.emplace_back(static_cast<int32_t>(pair.number("first")), static_cast<int32_t>(pair.number("second")));
    }
    return out;
}

TEST(LocalBattleResultTest, EachModeBuildsItsKindOutcomeGainsAndEntries) {
    // Modes 8 and 29 expect the same values throughout. The two rows of mode 24 show that the
    // argument moves the gains as well as the outcome: 0 gives 8 and 12, 1 gives 4 and -5.
    const ModeCase cases[] = {
        {7, 5, 4, 1, 30, 0, {{8, 10}, {1, 4}}, 6, 117, 0},
        {7, 0, 4, 0, 10, 0, {{0, 8}}, 6, 117, 0},
        {8, 1, 3, 0, 10, 0, {{8, 10}, {10, 5}}, 3, 2, 1},
        {29, 1, 3, 0, 10, 0, {{8, 10}, {10, 5}}, 3, 2, 1},
        {18, 1, 6, 0, 50, 0, {{0, 10}}, 3, 7, 0},
        {9, 1, 5, 1, 34, 10, {{0, 3}}, 2, 0, 0},
        {14, 1, 2, 1, 34, 10, {{0, 3}}, 1, 0, 2},
        {24, 0, 7, 0, 8, 12, {{0, 3}}, 2, 0, 0},
        {24, 1, 7, 1, 4, -5, {{1, 5}}, 2, 0, 0},
        {3, 0, 1, 0, 8, 12, {{0, 3}, {8, 10}}, 6, 0, 4},
        {3, 2, 1, 2, 4, 0, {{1, 5}}, 6, 0, 4},
    };
    for (const ModeCase& c : cases) {
        // The null battle is a valid input: there are no participants to copy, yet the entries are
        // still filled in.
        auto result = buildLocalBattleResult(c.outcomeArgument, c.mode, 77, nullptr);
        const FieldRecord& body = result->fields();
        EXPECT_EQ(body.number("value1"), c.kind) << c.mode;
        EXPECT_EQ(body.number("value2"), c.outcome) << c.mode;
        EXPECT_EQ(body.number("value3"), c.value3) << c.mode;
        EXPECT_EQ(body.number("value4"), c.value4) << c.mode;
        EXPECT_EQ(pairsOf(body), c.pairs) << c.mode;
        EXPECT_EQ(body.at("players").records.size(), c.builtEntries) << c.mode;
        EXPECT_EQ(body.number("value9"), c.value9) << c.mode;
        EXPECT_EQ(body.number("value24"), c.value24) << c.mode;
        // The third argument comes back unchanged in value20, and value22 is -1, whatever the
        // mode.
        EXPECT_EQ(body.number("value20"), 77) << c.mode;
        EXPECT_EQ(body.number("value22"), -1) << c.mode;
        // This has to be an ASSERT, because the next check indexes the first element.
        ASSERT_EQ(body.at("triples").records.size(), 1u);
        EXPECT_EQ(body.at("triples").records[0].number("third"), 15);
    }
}

TEST(LocalBattleResultTest, TheProgressTrackHasNineRewardStepsAndOnePlayerStep) {
    auto result = buildLocalBattleResult(0, 3, 0, nullptr);
    ASSERT_TRUE(result->fields().at("track").present);
    const SettingsSlotBlock& track = *settingsSlotBlock(result->fields().at("track").records.at(0));
    const auto& steps = track.rewardSlots;
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[3]->g, 4); // asked 6, at most e - d
    EXPECT_EQ(steps[2]->g, 7560);
    ASSERT_NE(steps[6]->reward, nullptr);
    EXPECT_EQ(steps[6]->reward->value, 1000);
    const auto& players = track.playerSlots;
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->player, LongId(1, 123));
    EXPECT_EQ(players[0]->value, 15);

    // The built result travels and reads back whole.
    result->encode();
    // A fresh message is decoded from the raw bytes and compared as a whole record, so a field
    // lost or changed on either side of the trip shows up without being listed here.
    BattleResultMessage received;
    received.setBody(result->stream().getData(), result->stream().getLength());
    ASSERT_TRUE(received.decode());
    EXPECT_TRUE(received.fields() == result->fields());
}

// Asked for more than nine steps, the track adds a tenth of its own (p, q, r: 100, seed mod 5, 5) and
// further steps alike; the count is bounded.
TEST(LocalBattleResultTest, MoreThanNineTrackStepsAddATenthAndFurtherSteps) {
    // Twelve steps make index 9 the tenth step and indexes 10 and 11 the further ones. Seed 7
    // gives the tenth q = 7 mod 5 = 2.
    SettingsSlotBlock track;
    fillLocalProgressTrack(track, 12, 7);
    const auto& steps = track.rewardSlots;
    ASSERT_EQ(steps.size(), 12u);
    const SettingsRewardSlot& tenth = *steps[9];
    EXPECT_EQ((std::vector<int32_t>{tenth.a, tenth.c, tenth.d, tenth.e, tenth.f, tenth.g, tenth.p, tenth.q, tenth.r}),
              (std::vector<int32_t>{1, 1, 0, 1, 18, 1, 100, 2, 5}));
    ASSERT_NE(tenth.reward, nullptr);
    EXPECT_EQ(tenth.reward->type, 28);
    EXPECT_EQ(tenth.reward->value, 100);
    for (size_t i = 10; i < 12; ++i) {
        const SettingsRewardSlot& further = *steps[i];
        EXPECT_EQ((std::vector<int32_t>{further.c, further.d, further.e, further.f, further.g, further.p}),
                  (std::vector<int32_t>{2, 6, 10, -1, 4, 0}))
            << i;
        EXPECT_EQ(further.reward->value, 500);
    }
    // Exactly nine asked gives nine: the tenth step needs a count above that.
    SettingsSlotBlock nine;
    fillLocalProgressTrack(nine, 9, 7);
    EXPECT_EQ(nine.rewardSlots.size(), 9u);
    SettingsSlotBlock huge;
    // A count of 2^30 is cut to kMaxLocalTrackSlots. In C++ -3 % 5 is -3, so 5 has to be added to
    // reach the expected 2.
    fillLocalProgressTrack(huge, 1 << 30, -3);
    EXPECT_EQ(static_cast<int32_t>(huge.rewardSlots.size()), kMaxLocalTrackSlots);
    EXPECT_EQ(huge.rewardSlots[9]->q, 2) << "a negative seed counts mod 5 from 0";
}

TEST(LocalBattleResultTest, TheTracksClipRewardNamesItsClipByRowIndex) {
    // The clip row comes second in table 52, so its index is 1; without it the reward names none (-1).
    const struct {
        bool loaded;
        int32_t extra;
    } cases[] = {{true, 1}, {false, -1}};
    for (const auto& c : cases) {
        // Each case starts from empty tables, otherwise the second would still find the row loaded
        // by the first and get 1 instead of -1.
        DataTables::unloadAll();
        if (c.loaded) {
            // The first two lines hold the column names and their types, so the row named first
            // has index 0 and the clip's row index 1.
            const std::string text =
                std::string("Name,Value\nString,Int\nfirst,1\n") + battle_result_texts::kRewardTable52Name + ",2\n";
            // The payload takes ownership of the section, which is why the shared pointer is
            // passed to createTable beside the section it holds.
            auto payload = std::make_shared<CsvPayload>(
                std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table.csv")));
            DataTables::createTable(payload->section(), 52, payload);
            DataTables::resolveReferences();
        }
        auto result = buildLocalBattleResult(0, 3, 0, nullptr);
        const SettingsSlotBlock& track = *settingsSlotBlock(result->fields().at("track").records.at(0));
        // The clip reward is found by its type, 19, and not by its step. The count makes the test
        // fail if no step carries one, where the loop alone would pass without checking anything.
        int clips = 0;
        for (const auto& step : track.rewardSlots) {
            if (step->reward != nullptr && step->reward->type == 19) {
                ++clips;
                EXPECT_EQ(step->reward->extra, c.extra) << c.loaded;
            }
        }
        EXPECT_EQ(clips, 1) << c.loaded;
    }
    DataTables::unloadAll();
}

TEST(LocalBattleResultTest, ParticipantsOfTheBattleBecomeTheEntries) {
    LocalResultBattle battle;
    battle.playerIndex = 1;
    // With playerIndex 1 the own player is bob. He and cy share team 1, and ann on team 0 is the
    // opponent.
    battle.participants = {{"ann", 16'000'001, 0}, {"bob", 16'000'002, 1}, {"cy", 16'000'003, 1}};
    // Ranked by player: the player's team only.
    auto ranked = buildLocalBattleResult(0, 9, 0, &battle);
    const auto& team = ranked->fields().at("players").records;
    ASSERT_EQ(team.size(), 2u);
    // With ann left out, bob moves from index 1 in the battle to entry 0, and rowsA holds his
    // 16000002.
    EXPECT_EQ(team[0].number("isOwnPlayer"), 1);
    EXPECT_EQ(team[1].number("isOwnPlayer"), 0);
    EXPECT_EQ(team[0].at("rowsA").ints, (std::vector<int32_t>{16'000'002}));
    // Ranked by index: the player alone.
    auto single = buildLocalBattleResult(0, 6, 0, &battle);
    ASSERT_EQ(single->fields().at("players").records.size(), 1u);
    const NamedRowRefs* identity = namedRowRefs(single->fields().at("players").records[0].record("identity"));
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->name.view(), "bob");
    // Standard: everyone, opponents marked, each with a group block of its team.
    auto standard = buildLocalBattleResult(0, 3, 0, &battle);
    const auto& all = standard->fields().at("players").records;
    ASSERT_EQ(all.size(), 3u);
    // Entry 0 is marked as an opponent, which among these three can only be ann, so the own team
    // does not come first here.
    EXPECT_EQ(all[0].number("isOpponent"), 1);
    EXPECT_EQ(all[2].number("isOpponent"), 0);
    EXPECT_EQ(all[2].at("group").records.at(0).at("groupId").id, LongId(1, 101));
}

} // namespace
} // namespace ql
