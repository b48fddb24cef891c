#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "app/ModeManager.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMode.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"

// A battle run on the device and played through the battle mode: every snapshot goes through the snapshot
// message path, and the battle ends as the same battle run directly does.

namespace ql::test {
namespace {

class DeviceBattleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

uint64_t fnv(uint64_t hash, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

TEST_F(DeviceBattleTest, SnapshotPathEndsLikeTheDirectRun) {
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_FALSE(modes.empty());
    const struct {
        uint32_t seed;
        int32_t maxTicks;
    } cases[] = {{4, 400}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " ticks " << c.maxTicks);
        LocalBattleOptions options;
        options.mode = modes.front();
        options.seed = c.seed;
        options.maxTicks = c.maxTicks;

        // The direct run, with the hash of the local player's snapshot bytes as written.
        uint64_t directViewerHash = 14695981039346656037ull;
        int32_t directSnapshots = 0;
        LocalBattleOptions direct = options;
        direct.onViewerSnapshot = [&](int32_t, const uint8_t* bytes, size_t n) {
            directViewerHash = fnv(directViewerHash, bytes, n);
            ++directSnapshots;
        };
        const LocalBattleResult expected = runLocalBattle(direct);
        ASSERT_TRUE(expected.ok) << expected.error;

        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        float time = 0.0f;
        for (int frame = 0; frame < 200000 && !mode.isFinished(); ++frame) {
            time += 0.033f;
            mode.update(time, 0.033f);
        }
        ASSERT_TRUE(mode.isFinished());
        const LocalBattleResult& got = mode.localBattle->result;
        EXPECT_EQ(got.snapshotHash, expected.snapshotHash);
        EXPECT_EQ(got.ticks, expected.ticks);
        EXPECT_EQ(got.winnerTeam, expected.winnerTeam);
        EXPECT_EQ(mode.battleState->battleOutcome,
                  expected.winnerTeam < 0 ? 2 : expected.winnerTeam == 0 ? 0 : 1);
        // Every snapshot went in through the message path, unchanged and in order.
        EXPECT_GT(directSnapshots, 100);
        EXPECT_EQ(mode.snapshotSink().accepted(), directSnapshots);
        EXPECT_EQ(mode.snapshotSink().refused(), 0);
        EXPECT_EQ(mode.snapshotSink().acceptedHash(), directViewerHash);
        EXPECT_EQ(mode.battleState->lastSnapshotTick, expected.ticks - 1);
        EXPECT_EQ(mode.battleState->missedTicks, 0);
        EXPECT_LE(mode.battleState->bufferedCount(), ClientBattleState::kMaxSnapshots);
        EXPECT_TRUE(mode.battleState->isLocalBattle);
        mode.leave();
    }
}

TEST_F(DeviceBattleTest, UnknownModeDoesNotStartAndIsRegistered) {
    BattleMode mode;
    LocalBattleOptions options;
    options.mode = 5000;
    EXPECT_FALSE(mode.createLocalBattle(options));
    EXPECT_FALSE(mode.localBattle->result.error.empty());
    BattleMode::registerMode();
    EXPECT_TRUE(ModeManager::hasModeFactory(ModeKind::kBattle));
}

} // namespace
} // namespace ql::test
