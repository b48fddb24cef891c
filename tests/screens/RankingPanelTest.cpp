// The ranking panel: rows from a ranking list message, the local player's row marked and repeated at the
// marker, scores by list kind, and the entry built for a local player the list does not name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RankingTestList.h"
#include "screens/RankingPanel.h"

namespace ql {
namespace {

RankingContext context(int32_t ownLow) {
    RankingContext c;
    c.playerId = LongId(5, ownLow);
    c.playerName = String("Me");
    c.groupId = LongId(5, ownLow);
    c.groupName = String("My group");
    c.groupMembers = 7;
    c.groupValue = 900;
    c.modelValue = [](const GameData*) { return 77; };
    return c;
}

std::string describe(const RankingPanel& panel) {
    std::string text;
    for (const RankingRow& row : panel.rows()) {
        text += std::string(text.empty() ? "" : "; ") + (row.extra ? "own " : "") + row.rankText.c_str() + " " +
                row.nameText.c_str() + " " + row.scoreText.c_str() + " f" + std::to_string(row.backgroundFrame);
    }
    return text;
}

TEST(RankingPanelTest, RowsByListKind) {
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<test::RankingTestEntry> entries;
        int32_t ownLow, ownScore, ownRank;
        std::string rows;
    };
    const Case cases[] = {
        {"the local player listed: marked in the list and repeated at the marker", 0,
         {{1, 900, "Ana"}, {2, 800, "Me"}, {3, 700, "Cy"}}, 2, 800, 2,
         "1 Ana 900 f1; 2 Me 800 f0; 3 Cy 700 f1; own 2 Me 800 f0"},
        {"the local player not listed: built from the own score and rank", 0,
         {{1, 900, "Ana"}, {3, 700, nullptr}}, 9, 55, 40, "1 Ana 900 f1; 2 Unknown player 700 f2; own 40 Me 55 f0"},
        {"a negative own score comes from the player model", 1, {{1, 5, "Ana"}}, 9, -1, 3,
         "1 Ana 5 f1; own 3 Me 77 f0"},
        {"kind 3 shows scores in units of 100,000", 3, {{1, 1234567, "Ana"}, {2, 99999, "Bo"}}, 9, 250000, 8,
         "1 Ana 12 f1; 2 Bo 0 f2; own 8 Me 2 f0"},
        {"groups: details or a default text; the own group's score below 1 is its own value", 2,
         {{1, 300, "Red"}, {4, 0, "Mine"}, {2, 100, nullptr}}, 4, 0, 2,
         "1 Red 300 f1; 2 Mine 900 f0; 3 No details 100 f1; own 2 Mine 900 f0"},
        {"an empty list still has the own row", 0, {}, 9, 10, 1, "own 1 Me 10 f0"},
    };
    for (const Case& c : cases) {
        RankingPanel panel;
        auto message = test::rankingTestList(c.kind, c.entries, c.ownScore, c.ownRank);
        panel.build(message->fields(), context(c.ownLow));
        EXPECT_EQ(describe(panel), c.rows) << c.what;
        ASSERT_NE(panel.ownRow(), nullptr) << c.what;
        EXPECT_FLOAT_EQ(panel.ownRow()->y, RankingPanel::kMarkerY) << c.what;
    }
}

TEST(RankingPanelTest, HundredRowsStackFromTheTopAndGroupRowsCarryTheirDetails) {
    std::vector<test::RankingTestEntry> entries;
    for (int32_t i = 1; i <= 100; ++i) {
        entries.push_back({i, 1000 - i, "P"});
    }
    RankingPanel panel;
    auto message = test::rankingTestList(0, entries, 0, 50);
    panel.build(message->fields(), context(50));
    ASSERT_EQ(panel.rows().size(), 101u);
    EXPECT_FLOAT_EQ(panel.rows()[0].y, RankingPanel::kFirstRowTop);
    EXPECT_FLOAT_EQ(panel.rows()[1].y, RankingPanel::kFirstRowTop + 49.0f); // the row height rounded up
    EXPECT_FLOAT_EQ(panel.rows()[0].x, (RankingPanel::kWidth - RankingPanel::kRowWidth) / 2.0f);
    EXPECT_EQ(panel.rows()[49].backgroundFrame, 0);
    EXPECT_EQ(panel.rows()[48].backgroundFrame, 1);
    EXPECT_EQ(panel.rows()[50].backgroundFrame, 1);
    EXPECT_EQ(panel.rows()[51].backgroundFrame, 2);
    EXPECT_GT(panel.scrollPosition(), 0.0f); // no title: the own place is scrolled into view
    auto titled = test::rankingTestList(0, entries, 0, 50, "Season");
    panel.build(titled->fields(), context(50));
    EXPECT_FLOAT_EQ(panel.scrollPosition(), 0.0f);

    auto groups = test::rankingTestList(2, {{1, 5, "Red"}}, 3, 4);
    panel.build(groups->fields(), context(9));
    const RankingRow& red = panel.rows()[0];
    EXPECT_TRUE(red.group);
    EXPECT_EQ(std::string(red.detailText.c_str()), "12/100");
    EXPECT_EQ(std::string(panel.ownRow()->nameText.c_str()), "My group");
    EXPECT_EQ(std::string(panel.ownRow()->detailText.c_str()), "7/100");
    EXPECT_FALSE(panel.press(0)); // group rows open no player view
}

// Without a server the panel shows the sample list: its size, its scores by list kind (kinds 4 and 5 wrap
// at the row count of table 58 plus 5; no table here, so at 5) and the local player's rank 99 below them.
TEST(RankingPanelTest, WithoutAServerTheSampleListFillsThePanel) {
    struct Case {
        int32_t kind;
        bool shortList;
        size_t entries;
        int64_t firstScore;
        int64_t lastScore;
    };
    const Case cases[] = {
        {0, false, 100, 999, 900},
        {1, true, 30, 999, 970},
        {4, false, 100, 4, 0},
        {5, true, 30, 4, 0},
    };
    for (const Case& c : cases) {
        auto message = makeCatalogueMessage(24403);
        fillLocalRankingList(message->fields(), c.kind, c.shortList);
        RankingPanel panel;
        panel.build(message->fields(), context(50));
        ASSERT_EQ(panel.rows().size(), c.entries + 1) << c.kind; // the local player's extra row
        const RankingRow& first = panel.rows().front();
        EXPECT_EQ(first.id, LongId(1, 1));
        EXPECT_EQ(std::string(first.nameText.c_str()), "Player 1");
        EXPECT_EQ(first.score, c.firstScore) << c.kind;
        EXPECT_EQ(panel.rows()[c.entries - 1].score, c.lastScore) << c.kind;
        ASSERT_NE(panel.ownRow(), nullptr);
        EXPECT_EQ(std::string(panel.ownRow()->rankText.c_str()), "99");
    }
    // The request without a server answers itself: nothing is sent, the panel holds the sample list.
    EXPECT_FALSE(requestRankingList(0));
    EXPECT_EQ(rankingPanel().rows().size(), 101u);
    EXPECT_EQ(rankingPanel().listKind(), 0);
}

} // namespace
} // namespace ql
