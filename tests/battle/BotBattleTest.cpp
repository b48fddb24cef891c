#include <gtest/gtest.h>

#include "TestSupport.h"
#include "battle/GameModes.h"
#include "battle/LocalBattle.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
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

TEST_F(BotBattleTest, EveryModeOfTheSampleDataEndsWithTheWinnerItsRulesGive) {
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_GE(modes.size(), 2u);
    for (const int32_t mode : modes) {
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
                // Kills score: the kills of a team are its score, and the deaths of one are the kills of the other.
                EXPECT_EQ(score0, teamTotal(r, 0, &LocalPlayerResult::kills));
                EXPECT_EQ(teamTotal(r, 0, &LocalPlayerResult::kills), teamTotal(r, 1, &LocalPlayerResult::deaths));
                EXPECT_GT(score0 + score1, 0); // the bots do fight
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

TEST_F(BotBattleTest, TheGoldenWholeBattleHashesToTheStoredValue) {
    // Moved when bots began to see only what is in view and not hidden (and to remember it briefly).
    constexpr uint64_t kStoredHash = 0xdc408c768f81cb3eull;
    LocalBattleOptions options;
    options.mode = 1;
    options.map = "meadow_night";
    options.seed = 20261217u;
    const LocalBattleResult r = runLocalBattle(options);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.snapshotHash, kStoredHash) << std::hex << "0x" << r.snapshotHash << std::dec << " after " << r.ticks;
}

} // namespace
} // namespace ql::test
