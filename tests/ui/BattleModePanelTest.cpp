/*
 * Checks how a battle mode panel turns a mode description and its players into visible groups,
 * rows and texts. The mode's kind decides which groups show and which of two descriptions is used,
 * while each player's team decides the look and column of a row. Most tests build a mode with one
 * helper, pass it to the panel's build and then read the clip tree by child name. The last two
 * call the language and title functions directly.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ui/BattleModePanel.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Teams alternate from 0 and player 1 is the local one, on local team 1. Four players thus get
// teams 0, 1, 0, 1; with fewer than two there is no local player.
BattleModeInfo modeOf(int kind, int players) {
    BattleModeInfo info;
    info.kind = kind;
    info.name = String("Duel");
    info.descriptions[0] = String("first");
    info.descriptions[1] = String("second");
    info.localTeam = 1;
    for (int i = 0; i < players; ++i) {
        ModePlayer p;
        p.name = String::format("p%d", i);
        p.team = i % 2;
        p.local = i == 1;
        p.value = i;
        info.players.push_back(p);
    }
    return info;
}

// The index follows kGroups: 0 list, 1 indicators, 2 teams, 3 text, 4 language. The duo group is
// not reached this way; tests look it up by its own name.
MovieClip* group(BattleModePanel& panel, int index) {
    return panel.getClip()->findMovieClip(BattleModePanel::kGroups[index]);
}

TEST(BattleModePanel, RowsShowTheLocalPlayerTeammatesAndOpponents) {
    BattleModePanel panel;
    ASSERT_NE(panel.getClip(), nullptr);
    EXPECT_EQ(panel.build(modeOf(8, 4)), 4);
    MovieClip* list = group(panel, 0);
    ASSERT_TRUE(list->isVisible());
    EXPECT_FALSE(group(panel, 2)->isVisible());
    // Player 1 is local (team 1), player 3 a teammate, players 0 and 2 opponents.
    const int expected[4] = {2, 0, 2, 1};
    // Row names count from 1 and players from 0, so row_1 holds p0. The frame tells the look: 0
    // local player, 1 teammate, 2 opponent.
    for (int i = 0; i < 4; ++i) {
        MovieClip* row = list->findMovieClip(String::format("row_%d", i + 1).c_str());
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(row->getCurrentFrame(), expected[i]) << i;
        EXPECT_EQ(row->findTextField(BattleModePanel::kNameField)->getText(), String::format("p%d", i));
    }
    // Four players leave rows 5 to 10 without a player, and such rows are hidden.
    EXPECT_FALSE(list->findMovieClip("row_5")->isVisible());
    EXPECT_FALSE(list->findMovieClip("row_10")->isVisible());
    EXPECT_EQ(panel.controllers(), 4);
    // Kind 8 shows only the third indicator.
    MovieClip* indicators = group(panel, 1);
    EXPECT_FALSE(indicators->getChildByName("ind_1")->isVisible());
    EXPECT_FALSE(indicators->getChildByName("ind_2")->isVisible());
    EXPECT_TRUE(indicators->getChildByName("ind_3")->isVisible());
    EXPECT_EQ(panel.getClip()->findTextField(BattleModePanel::kModeName)->getText(), String("Duel"));
    EXPECT_EQ(panel.getClip()->findTextField(BattleModePanel::kModeDescription)->getText(), String("first"));
}

TEST(BattleModePanel, KindsChooseTheirGroupAndDescription) {
    struct Case {
        int kind;
        int shownGroup;
        const char* description;
    };
    // Shown groups as bits: 1 list, 2 indicators, 4 teams, 8 text, 16 language, 32 the duo group.
    const Case cases[] = {{18, 1 | 2, "first"}, {2, 1 | 2, "second"}, {12, 8, "first"}, {40, 4 | 16, "first"},
                          {14, 1 | 8, "first"}, {28, 1 | 8, "first"}, {24, 4, "first"}, {9, 32, "first"}};
    // Each kind gets a new panel, so visibility left by one kind cannot hide a mistake in the
    // next. Kind 40, for example, has 4 | 16 = 20: groups 2 and 4 show, while 0, 1 and 3 do not.
    for (const Case& c : cases) {
        BattleModePanel panel;
        BattleModeInfo info = modeOf(c.kind, 3);
        // A replacement name wins over the mode's own name "Duel".
        info.replacementName = String("Tonight's duel");
        panel.build(info);
        for (int g = 0; g < 5; ++g) {
            EXPECT_EQ(group(panel, g)->isVisible(), (c.shownGroup & (1 << g)) != 0) << c.kind << " " << g;
        }
        // The duo group lies outside the five indexed groups, so its bit 32 is compared apart from
        // the loop.
        EXPECT_EQ(panel.getClip()->findMovieClip(BattleModePanel::kDuoGroup)->isVisible(), (c.shownGroup & 32) != 0)
            << c.kind;
        EXPECT_EQ(panel.getClip()->findTextField(BattleModePanel::kModeDescription)->getText(), String(c.description))
            << c.kind;
        EXPECT_EQ(panel.getClip()->findTextField(BattleModePanel::kModeName)->getText(), String("Tonight's duel"));
    }
    // Teams: the local team on the left.
    BattleModePanel panel;
    // Three players have teams 0, 1, 0. The local team's p1 goes to team_a, p0 and p2 fill team_b
    // in list order, and team_a_2 is left empty and hidden.
    panel.build(modeOf(40, 3));
    MovieClip* teams = group(panel, 2);
    EXPECT_EQ(teams->findMovieClip("team_a_1")->findTextField("name")->getText(), String("p1"));
    EXPECT_EQ(teams->findMovieClip("team_b_1")->findTextField("name")->getText(), String("p0"));
    EXPECT_EQ(teams->findMovieClip("team_b_2")->findTextField("name")->getText(), String("p2"));
    EXPECT_FALSE(teams->findMovieClip("team_a_2")->isVisible());
    // The language group of those kinds shows its default variant only.
    MovieClip* language = group(panel, 4);
    EXPECT_FALSE(language->getChildByName("variant_a")->isVisible());
    EXPECT_FALSE(language->getChildByName("variant_b")->isVisible());
    EXPECT_TRUE(language->getChildByName("variant_other")->isVisible());
}

TEST(BattleModePanel, RankedKindsListTheirPlayersAndKind24TitlesItsTeams) {
    BattleModePanel ranked;
    // Twelve players meet ten rows, so p10 and p11 get none.
    ranked.build(modeOf(15, 12));
    MovieClip* list = group(ranked, 0);
    EXPECT_TRUE(list->findMovieClip("row_10")->isVisible());
    EXPECT_EQ(ranked.rowsFilled(), 10); // ten rows at most
    EXPECT_EQ(group(ranked, 3)->findTextField(BattleModePanel::kModeText)->getText(), String("mode.text.ranked"));
    BattleModePanel few;
    few.build(modeOf(14, 2));
    EXPECT_TRUE(group(few, 0)->findMovieClip("row_2")->isVisible());
    EXPECT_FALSE(group(few, 0)->findMovieClip("row_3")->isVisible());

    BattleModePanel teams;
    // Columns carry a title for each player's side: p1 is on the local team and gets the "own"
    // text, while p2, second on the other side, gets "other".
    teams.build(modeOf(24, 3));
    MovieClip* columns = group(teams, 2);
    EXPECT_EQ(columns->findMovieClip("team_a_1")->findTextField(BattleModePanel::kTitleField)->getText(), String("mode.team.own"));
    EXPECT_EQ(columns->findMovieClip("team_b_2")->findTextField(BattleModePanel::kTitleField)->getText(), String("mode.team.other"));
    EXPECT_EQ(columns->findMovieClip("team_a_1")->getCurrentFrame(), 0); // the local player
}

TEST(BattleModePanel, Kind9FillsTheNextRowOfEachPlayersTeam) {
    BattleModeInfo info = modeOf(9, 0);
    // Team t fills duo_(t + 1) in list order. d0 and d2 take both rows of duo_1 and d4 comes too
    // late; d1 and d3 fill duo_4; d7 takes the first row of duo_5; teams 7 and -1 have no duo.
    // That makes 2 + 2 + 1 = 5 rows.
    const int teamsOf[] = {0, 3, 0, 3, 0, 7, -1, 4};
    for (int i = 0; i < 8; ++i) {
        ModePlayer p;
        p.name = String::format("d%d", i);
        p.team = teamsOf[i];
        info.players.push_back(p);
    }
    BattleModePanel panel;
    panel.build(info);
    MovieClip* duos = panel.getClip()->findMovieClip(BattleModePanel::kDuoGroup);
    auto rowOf = [&](int team, int row) {
        return duos->findMovieClip(String::format("duo_%d", team).c_str())->findMovieClip(String::format("row_%d", row).c_str());
    };
    EXPECT_EQ(rowOf(1, 1)->findTextField("name")->getText(), String("d0"));
    EXPECT_EQ(rowOf(1, 2)->findTextField("name")->getText(), String("d2"));
    EXPECT_EQ(rowOf(4, 1)->findTextField("name")->getText(), String("d1"));
    EXPECT_EQ(rowOf(4, 2)->findTextField("name")->getText(), String("d3"));
    EXPECT_EQ(rowOf(5, 1)->findTextField("name")->getText(), String("d7"));
    EXPECT_FALSE(rowOf(5, 2)->isVisible());
    // Team 1 has no player, so even the first row of duo_2 is hidden.
    EXPECT_FALSE(rowOf(2, 1)->isVisible());
    // A third player of team 0 and the teams outside 0 to 4 find no row.
    EXPECT_EQ(panel.rowsFilled(), 5);
}

TEST(BattleModePanel, LanguageVariantsFollowTheLanguageCode) {
    BattleModePanel panel;
    MovieClip* language = group(panel, 4);
    struct Case {
        const char* code;
        bool hideAll;
        bool a, b, other;
    };
    // hideAll wins over the code: "JP" with it shows the default variant. An empty code or one
    // without its own variant does the same.
    const Case cases[] = {{"JP", false, true, false, false}, {"KR", false, false, true, false},
                          {"EN", false, false, false, true},  {"JP", true, false, false, true},
                          {"", false, false, false, true}};
    // All cases share one clip, so each call must also hide the variant that the case before it
    // had shown.
    for (const Case& c : cases) {
        showLanguageVariant(*language, String(c.code), c.hideAll);
        EXPECT_EQ(language->getChildByName("variant_a")->isVisible(), c.a) << c.code;
        EXPECT_EQ(language->getChildByName("variant_b")->isVisible(), c.b) << c.code;
        EXPECT_EQ(language->getChildByName("variant_other")->isVisible(), c.other) << c.code;
    }
}

TEST(BattleModePanel, TitlesAndAMissingRow) {
    BattleModePanel panel;
    // The row is made on its own from the clip file and is not part of the panel; setTitle writes
    // into whichever row it is given.
    std::unique_ptr<MovieClip> row = instantiatePanelPart(String(BattleModePanel::kClipFile), String(BattleModePanel::kRowExport));
    ASSERT_NE(row, nullptr);
    struct Case {
        ModeTitleData data;
        bool flag;
        bool withLevel;
        const char* title;
    };
    // Parts are joined with " | " and left out when they do not apply. In the second case 1/7 with
    // one player gives the "one" title, x1, then level 3 and kind 7 because withLevel is set. In
    // the fifth the level of -1 drops out but kind 40 stays. In the last, the second number -1
    // removes both the title and the kind, leaving "x0 | level 5".
    const Case cases[] = {
        {{1, 7, 2, false, -1}, false, false, "mode.title.many 1/7 | x2"},
        {{1, 7, 1, false, 3}, false, true, "mode.title.one 1/7 | x1 | level 3 | kind 7"},
        {{7, 29, 4, false, -1}, false, false, "mode.title.team 7/29 | x4 | icon -1"},
        {{7, 0, 1, false, -1}, false, false, "mode.title.team 7/0 | x1 | icon 3"},
        {{7, 40, 1, false, -1}, true, true, "mode.title.special 7/40 | x1 | icon -1 | kind 40"},
        {{2, -1, 0, false, 5}, false, true, "x0 | level 5"},
    };
    for (const Case& c : cases) {
        // setTitle both returns the text and writes it into the row's title field, and the two
        // must agree.
        EXPECT_EQ(panel.setTitle(row.get(), c.data, c.flag, c.withLevel), String(c.title));
        EXPECT_EQ(row->findTextField(BattleModePanel::kTitleField)->getText(), String(c.title));
    }
    ModePlayer player;
    player.name = String("lost");
    // A null row is reported with exactly one logged error.
    EXPECT_EQ(errorsDuring([&] { panel.buildPlayerRow(player, nullptr, 0); }), 1);
}

} // namespace
} // namespace ql::test
