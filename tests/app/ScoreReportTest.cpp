/*
 * Checks which scores are kept and how the outcome is told. A report needs an authenticated player
 * first; after that a bad leaderboard name comes back as an error text through the completion, or
 * in the log when none was given.
 */
#include "port/social/ScoreReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "port/social/GameCenter.h"

namespace ql {
namespace {

TEST(ScoreReportTest, AScoreGoesOnlyForAnAuthenticatedPlayerWithAValidLeaderboard) {
    LocalGameCenter center;
    ScoreReports reports;
    int completions = 0;
    std::string lastError;
    auto completion = [&](const std::string& error) {
        ++completions;
        lastError = error;
    };
    // Before authentication the call answers false and the completion is not run at all.
    EXPECT_FALSE(reports.reportScore(center, "trophies", 10, completion));
    EXPECT_EQ(completions, 0);
    center.signIn("G:1", "Mira", {});
    center.authenticateLocalPlayer();
    struct Case {
        std::string leaderboard;
        bool taken;
    };
    // 256 characters is the longest name accepted; an empty name, 257 characters or a line break
    // is refused.
    const Case cases[] = {{"trophies", true}, {"", false}, {std::string(257, 'a'), false},
                          {std::string(256, 'a'), true}, {"tro\nphies", false}};
    for (const Case& c : cases) {
        const size_t before = reports.reported().size();
        // The answer is true even for a refused name: it does not say the score was kept. An empty
        // error text does.
        EXPECT_TRUE(reports.reportScore(center, c.leaderboard, 42, completion));
        EXPECT_EQ(lastError.empty(), c.taken) << c.leaderboard.size();
        EXPECT_EQ(reports.reported().size(), before + (c.taken ? 1 : 0));
    }
    EXPECT_EQ(completions, 5);
    // Only the newest scores are kept.
    for (int i = 0; i < 100; ++i) {
        reports.reportScore(center, "trophies", i, nullptr);
    }
    // Two scores were kept above and 100 follow, so the oldest have been dropped and the last
    // value, 99, is at the back.
    ASSERT_EQ(reports.reported().size(), ScoreReports::kMaxKept);
    EXPECT_EQ(reports.reported().back().value, 99);
}

TEST(ScoreReportTest, TheCompletionLogsOnlyAFailure) {
    // The return value is true for a failure, not for a success.
    EXPECT_EQ(test::errorsDuring([] { EXPECT_FALSE(onScoreReported("")); }), 0);
    EXPECT_EQ(test::errorsDuring([] { EXPECT_TRUE(onScoreReported("network down")); }), 1);
}

TEST(ScoreReportTest, AReportWithoutItsOwnCompletionLogsOnlyAFailure) {
    LocalGameCenter center;
    center.signIn("G:1", "Mira", {});
    center.authenticateLocalPlayer();
    ScoreReports reports;
    EXPECT_EQ(test::errorsDuring([&] { reports.reportScore(center, "trophies", 5, nullptr); }), 0);
    EXPECT_EQ(test::errorsDuring([&] { reports.reportScore(center, "", 5, nullptr); }), 1);
    EXPECT_EQ(reports.reported().size(), 1u);
}

} // namespace
} // namespace ql
