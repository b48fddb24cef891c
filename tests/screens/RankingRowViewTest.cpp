// The ranking rows as the player sees them: the row clip of the sample clip file filled from a ranking
// list (rank, name, score in the grouped format, the rank icon and its name, the badge), and what a press
// on a row or on its link area does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "IntCellOverride.h"
#include "MemoryTexts.h"
#include "RankingTestList.h"
#include "TestSupport.h"
#include "screens/RankingPanel.h"
#include "screens/RankingRowView.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// The rows' presses reach the test peer on 127.0.0.1, which records each player view asked for.
class RankingRowViewTest : public test::AppSampleDataTest, protected test::PeerSession {
protected:
    static void SetUpTestSuite() {
        test::AppSampleDataTest::SetUpTestSuite();
        registerClipFileKind();
    }
    void SetUp() override {
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(ranking_row::kClipFile) || loadResourceFileNow(ranking_row::kClipFile));
        texts = std::make_unique<test::MemoryTexts>();
        texts->texts = {{"TID_RANK_1", String("Rookie")}, {"TID_RANK_2", String("Veteran")}};
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        panel.clear();
        texts.reset();
        unloadResource(ranking_row::kClipFile);
    }

    // The list built into the panel, the local player being (5, ownLow); its own score 5 and rank 40.
    void build(int32_t kind, const std::vector<test::RankingTestEntry>& entries, int32_t ownLow = 99) {
        auto message = test::rankingTestList(kind, entries, 5, 40);
        RankingContext context;
        context.playerId = LongId(5, ownLow);
        context.playerName = String("Me");
        context.modelValue = [](const GameData*) { return 0; };
        panel.build(message->fields(), context);
    }
    static int32_t badgeRow(const char* name) {
        const GameData* row = DataTables::findInTable(String(name), 28, nullptr);
        return row != nullptr ? row->getGlobalId() : 0;
    }
    std::vector<std::string> playerViews(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.playerViews.size() >= count; }, 3000);
        return peer.stats().playerViews;
    }

    // rank, name, score ("-" hidden), icon frame label ("none" hidden) and icon text, background frame.
    static std::string shown(const RankingRowView& view) {
        const MovieClip* clip = view.rowClip();
        const MovieClip* icon = clip->findMovieClip(ranking_row::kRankIcon);
        const MovieClip* background = clip->findMovieClip(ranking_row::kBackground);
        const TextField* iconField = icon->findTextField("text");
        const std::string iconText = iconField != nullptr ? iconField->getText().c_str() : "(no field)";
        return std::string(view.shownText(ranking_row::kRankText).c_str()) + " " +
               view.shownText(ranking_row::kNameText).c_str() + " " +
               (view.childShown(ranking_row::kScoreText) ? view.shownText(ranking_row::kScoreText).c_str() : "-") +
               " icon " + (icon->isVisible() ? icon->getFrameLabel(icon->getCurrentFrame()).c_str() : "none") +
               (iconText.empty() ? "" : " " + iconText) + " f" + std::to_string(background->getCurrentFrame());
    }

    std::unique_ptr<test::MemoryTexts> texts;
    RankingPanel panel;
};

TEST_F(RankingRowViewTest, EachRowShowsItsRecordAndTheRankIconByListKind) {
    const struct {
        const char* what;
        int32_t kind;
        std::vector<test::RankingTestEntry> entries;
        std::vector<std::string> rows; // the list's rows, then the local player's row at the marker
    } cases[] = {
        {"scores in the grouped format, the name's rank as an icon without its name", 1,
         {{1, 1234567, "Ana", 1, 0}, {2, 800, "Bo", 2, 0}, {3, 700, "Cy", 0, 0}},
         {"1 Ana 1,234,567 icon first f1", "2 Bo 800 icon second f2", "3 Cy 700 icon none f1",
          "40 Me 5 icon none f0"}},
        {"kind 3 shows units of 100,000", 3, {{1, 1234567, "Ana", 0, 0}},
         {"1 Ana 12 icon none f1", "40 Me 0 icon none f0"}},
        {"kinds 4 and 5 rank by table 58: the icon and its name stand for the score", 4,
         {{1, 2, "Ana", 0, 0}, {2, 1, "Bo", 2, 0}, {3, 9, "Cy", 0, 0}},
         {"1 Ana - icon second Veteran f1", "2 Bo - icon first Rookie f2", "3 Cy - icon none f1",
          "40 Me - icon none f0"}},
        {"the local player's entry is marked in the list and repeated at the marker", 1,
         {{1, 900, "Ana", 0, 0}, {99, 800, "Me", 1, 0}},
         {"1 Ana 900 icon none f1", "2 Me 800 icon first f0", "40 Me 800 icon first f0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.kind, c.entries);
        ASSERT_EQ(panel.rowViews().size(), panel.rows().size());
        std::vector<std::string> rows;
        for (const auto& view : panel.rowViews()) {
            rows.push_back(shown(*view));
            EXPECT_FALSE(view->childShown(ranking_row::kCrown));
        }
        EXPECT_EQ(rows, c.rows);
        // Each view stands where its record puts it, in the panel's scrolling content.
        for (size_t i = 0; i < panel.rows().size(); ++i) {
            EXPECT_EQ(panel.rowViews()[i]->getParent(), &panel.content());
            EXPECT_EQ(panel.rowViews()[i]->getY(), panel.rows()[i].y);
        }
    }
}

// A name's rank of ordinal 0 is a rank like any other (the first rank moved there shows its icon); a name
// without a record, the local player's row made when the list lacks it and a group row have no rank and
// show no icon, even beside a rank of ordinal 0.
TEST_F(RankingRowViewTest, ARankOfOrdinalZeroShowsItsIconWhereRowsWithoutARankShowNone) {
    const GameData* first = DataTables::findInTable(String("rank_1"), 58, nullptr);
    ASSERT_NE(first, nullptr);
    const test::IntCellOverride moved(*first, "Ordinal", 0);
    const auto icon = [](const RankingRowView& view) {
        const MovieClip* clip = view.rowClip()->findMovieClip(ranking_row::kRankIcon);
        return clip->isVisible() ? std::string(clip->getFrameLabel(clip->getCurrentFrame()).c_str()) : "none";
    };
    const struct {
        const char* what;
        int32_t kind;
        std::vector<test::RankingTestEntry> entries;
        std::vector<std::string> icons; // the list's rows, then the local player's row at the marker
    } cases[] = {
        {"names of rank 0 and 2, a name without a record", 1, {{1, 900, "Ana", 0}, {2, 800, "Bo", 2}, {3, 700, nullptr}},
         {"first", "second", "none", "none"}},
        {"a group", RankingPanel::kGroupListKind, {{1, 900, "Guild"}}, {"none", "none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.kind, c.entries);
        std::vector<std::string> icons;
        for (const auto& view : panel.rowViews()) {
            icons.push_back(icon(*view));
        }
        EXPECT_EQ(icons, c.icons);
    }
}

TEST_F(RankingRowViewTest, GroupRowsShowTheirMembersAndLabel) {
    build(RankingPanel::kGroupListKind, {{1, 4500, "Wolves", 0, 0}, {2, 300, nullptr, 0, 0}}, 77);
    ASSERT_GE(panel.rowViews().size(), 2u);
    const RankingRowView& first = *panel.rowViews()[0];
    EXPECT_STREQ(first.shownText(ranking_row::kMembersText).c_str(), "12/100");
    EXPECT_FALSE(first.shownText(ranking_row::kMembersLabel).isEmpty());
    EXPECT_FALSE(first.carriesLink());
    // Without details: the default text and no member count.
    const RankingRowView& second = *panel.rowViews()[1];
    EXPECT_STREQ(second.shownText(ranking_row::kMembersText).c_str(), "");
    EXPECT_STREQ(second.shownText(ranking_row::kNameText).c_str(), panel.rows()[1].nameText.c_str());
}

TEST_F(RankingRowViewTest, APressOnAPlayerRowOrItsLinkAreaAsksTheServerForThatPlayersView) {
    build(1, {{1, 900, "Ana"}, {2, 800, nullptr}, {3, 700, "Cy"}});
    ASSERT_EQ(panel.rowViews().size(), 4u);
    const struct {
        const char* what;
        size_t row;
        bool viaLink; // the link area, else the row itself
        const char* sent; // the player view the peer records
    } cases[] = {
        {"the row", 0, false, "5-1"},
        {"the link area", 2, true, "5-3"},
        {"a row without a name still names its player", 1, false, "5-2"},
        {"the local player's row at the marker", 3, true, "5-99"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RankingRowView& view = *panel.rowViews()[c.row];
        ASSERT_TRUE(view.carriesLink());
        ASSERT_NE(view.linkButton(), nullptr);
        EXPECT_TRUE(view.childShown(ranking_row::kLink));
        if (c.viaLink) {
            view.linkButton()->press();
        } else {
            view.press();
        }
        EXPECT_TRUE(view.lastLinkSent());
        expected.emplace_back(c.sent);
        EXPECT_EQ(playerViews(expected.size()), expected);
    }
    // The panel's press goes through the row's view as well.
    EXPECT_TRUE(panel.press(0));
    expected.emplace_back("5-1");
    EXPECT_EQ(playerViews(expected.size()), expected);
}

TEST_F(RankingRowViewTest, ARefreshReplacesTheLinkAction) {
    build(1, {{1, 900, "Ana"}});
    RankingRowView& view = *panel.rowViews()[0];
    std::vector<std::string> heard;
    view.refresh(panel.rows()[0], [&](const LongId&) {
        heard.emplace_back("first");
        return true;
    });
    view.refresh(panel.rows()[0], [&](const LongId& id) {
        heard.push_back("second " + std::to_string(id.high) + "-" + std::to_string(id.low));
        return false;
    });
    view.linkButton()->press();
    EXPECT_EQ(heard, std::vector<std::string>{"second 5-1"});
    EXPECT_FALSE(view.lastLinkSent());
}

TEST_F(RankingRowViewTest, GroupRowsCarryNoLinkAndSendNothing) {
    build(RankingPanel::kGroupListKind, {{1, 4500, "Wolves"}}, 77);
    ASSERT_FALSE(panel.rowViews().empty());
    for (const auto& view : panel.rowViews()) {
        EXPECT_FALSE(view->carriesLink());
        EXPECT_FALSE(view->childShown(ranking_row::kLink));
        view->press();
        view->linkButton()->press();
        EXPECT_FALSE(view->lastLinkSent());
    }
    EXPECT_FALSE(panel.press(0));
    // A player row pressed afterwards is the first view the peer hears of.
    build(1, {{4, 10, "Di"}});
    panel.rowViews()[0]->press();
    EXPECT_EQ(playerViews(1), std::vector<std::string>{"5-4"});
}

// One view refreshed with other records in turn keeps nothing of the one before: the rank icon's text,
// the hidden score, the badge and the link go with the record that carried them.
TEST_F(RankingRowViewTest, ARefreshedRowShowsOnlyWhatItsNewRecordCarries) {
    build(4, {{1, 2, "Ana", 0, badgeRow("order_archer")}});
    RankingRowView& view = *panel.rowViews()[0];
    ASSERT_EQ(shown(view), "1 Ana - icon second Veteran f1");
    ASSERT_NE(view.badge(), nullptr);
    RankingRow player;
    player.id = LongId(5, 8);
    player.listKind = 1;
    player.index = 1;
    player.backgroundFrame = 2;
    player.rankText = String("2");
    player.nameText = String("Bo");
    player.shownScore = 12345;
    player.iconId = 1;
    RankingRow group = player;
    group.listKind = RankingPanel::kGroupListKind;
    group.group = true;
    group.iconId = RankingRow::kNoIcon;
    group.detailText = String("3/100");
    const struct {
        const char* what;
        const RankingRow* row;
        const char* shows;
        bool badge;
        bool link;
    } steps[] = {
        {"a player row of another list", &player, "2 Bo 12,345 icon first f2", false, true},
        {"a group row", &group, "2 Bo 12,345 icon none f2", false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        view.refresh(*step.row, [](const LongId&) { return true; });
        EXPECT_EQ(shown(view), step.shows);
        EXPECT_EQ(view.badge() != nullptr, step.badge);
        EXPECT_EQ(view.childShown(ranking_row::kBadgeSlot), !step.badge);
        EXPECT_EQ(view.carriesLink(), step.link);
        EXPECT_EQ(view.childShown(ranking_row::kLink), step.link);
    }
    EXPECT_STREQ(view.shownText(ranking_row::kMembersText).c_str(), "3/100");
}

TEST_F(RankingRowViewTest, TheNamesRowShowsAsTheBadgeAtItsPlaceholder) {
    build(1, {{1, 900, "Ana", 0, badgeRow("order_archer")}, {2, 800, "Bo", 0, 0}});
    const RankingRowView& withBadge = *panel.rowViews()[0];
    ASSERT_NE(withBadge.badge(), nullptr);
    ASSERT_NE(withBadge.badge()->getClip(), nullptr);
    EXPECT_STREQ(withBadge.badge()->getClip()->getExportName().c_str(), "order_archer");
    EXPECT_EQ(withBadge.badge()->getParent(), withBadge.rowClip());
    EXPECT_FALSE(withBadge.childShown(ranking_row::kBadgeSlot));
    const RankingRowView& without = *panel.rowViews()[1];
    EXPECT_EQ(without.badge(), nullptr);
    EXPECT_TRUE(without.childShown(ranking_row::kBadgeSlot));
    // A new list lets the old rows and their badges go with the panel's content emptied of them.
    build(1, {{3, 10, "Cy", 0, 0}});
    EXPECT_EQ(panel.content().getNumChildren(), 2);
}

} // namespace
} // namespace ql
