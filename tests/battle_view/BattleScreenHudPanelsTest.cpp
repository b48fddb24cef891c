#include <gtest/gtest.h>

#include "BuiltScreenTest.h"

#include "TestSupport.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table48Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The drawn team panels and score message panel: what each frame writes from the HUD's panels and centre
// message into their clips (value texts, lead and flag markers, state clip, score bar, pulse; the message,
// its background, scale and markup, the countdown's title and side line), and a played battle whose clip
// tree shows its scores and centre message.

namespace ql::test {
namespace {

using BattleScreenHudPanelsTest = BuiltScreenTest;

MovieClip* child(MovieClip* clip, const char* name) { return clip != nullptr ? clip->findMovieClip(name) : nullptr; }

String fieldText(MovieClip* clip, const char* name) {
    const TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? field->getText() : String("<no field>");
}

TEST_F(BattleScreenHudPanelsTest, ThePanelsShowTheHudsValueMarkersStateAndPulse) {
    const struct {
        const char* what;
        int32_t mode;
        bool stateClip;
    } cases[] = {{"a plain panel", 1, false}, {"a panel with its state clip", 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state->gameMode = c.mode;
        BattleScreen& s = build();
        MovieClip* left = s.teamPanelClips[0];
        MovieClip* right = s.teamPanelClips[1];
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        s.hud.panels[0] = {};
        s.hud.panels[0].value = 3;
        s.hud.panels[0].valueText = String("3");
        s.hud.panels[0].leadMarker = true;
        s.hud.panels[0].flagMarker = true;
        s.hud.panels[0].stateFrame = 2;
        s.hud.panels[0].valueScale = 1.3f;
        s.hud.panels[0].additive = 120;
        s.hud.panels[1] = {};
        s.hud.panels[1].value = 1;
        s.hud.panels[1].valueText = String("1");
        s.drawTeamPanels(*state);

        MovieClip* stateBox = child(left, "state_box");
        ASSERT_NE(stateBox, nullptr);
        EXPECT_EQ(stateBox->isVisible(), c.stateClip);
        EXPECT_EQ(child(left, "value_box")->isVisible(), !c.stateClip);
        MovieClip* box = c.stateClip ? child(stateBox, "value_box") : child(left, "value_box");
        EXPECT_EQ(fieldText(box, "value_text"), String("3"));
        EXPECT_EQ(fieldText(c.stateClip ? child(child(right, "state_box"), "value_box") : child(right, "value_box"),
                            "value_text"),
                  String("1"));
        if (c.stateClip) {
            EXPECT_EQ(stateBox->getCurrentFrame(), 2); // leading in the last 15 s
            EXPECT_TRUE(child(stateBox, "flag_marker")->isVisible());
        }
        EXPECT_TRUE(child(left, "lead_marker")->isVisible());
        EXPECT_FALSE(child(right, "lead_marker")->isVisible());
        // The pulse: the value box grows and both it and the score bar brighten by the same grey.
        EXPECT_FLOAT_EQ(box->getMatrix().a, 1.3f);
        EXPECT_EQ(box->getColorTransform().addRed, 120);
        EXPECT_EQ(box->getColorTransform().addBlue, 120);
        EXPECT_EQ(child(left, "score_bar")->getColorTransform().addGreen, 120);
        EXPECT_EQ(child(right, "score_bar")->getColorTransform().addGreen, 0);
    }
}

TEST_F(BattleScreenHudPanelsTest, TheScoreBarPlaysUpToARiseAndStopsAtOnceAtAFall) {
    BattleScreen& s = build();
    MovieClip* bar = child(s.teamPanelClips[0], "score_bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getFrameCount(), BattleHud::kScoreBarFrames);
    s.hud.panels[0].scoreBarFrame = 6;
    s.drawTeamPanels(*state);
    EXPECT_EQ(bar->getPlayState(), MovieClip::kPlayingToEnd);
    EXPECT_EQ(bar->getRangeEnd(), 6);
    EXPECT_EQ(s.scoreBarFrame[0], 6);
    bar->gotoAndStop(6); // as if it had played there
    s.hud.panels[0].scoreBarFrame = 2;
    s.drawTeamPanels(*state);
    EXPECT_EQ(bar->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(bar->getCurrentFrame(), 2);
    // Beyond the clip's frames: held at its last.
    s.hud.panels[0].scoreBarFrame = 40;
    s.drawTeamPanels(*state);
    EXPECT_EQ(s.scoreBarFrame[0], bar->getFrameCount() - 1);
}

TEST_F(BattleScreenHudPanelsTest, TheMessagePanelShowsTheCentreMessageItsBackgroundScaleAndMarkup) {
    BattleScreen& s = build();
    MovieClip* panel = s.scoreMessagePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()); // hidden until a message comes
    MovieClip* message = child(panel, "message");
    ASSERT_NE(message, nullptr);
    TextField* text = message->findTextField("text");
    ASSERT_NE(text, nullptr);
    const int last = panel->getFrameCount() - 1;
    ASSERT_GT(last, 0);

    const struct {
        const char* what;
        String message;
        uint32_t colour;
        bool markup;
        float scale;
    } cases[] = {
        {"the seconds left", String("12"), 0x99000000u, true, 1.38f},
        {"an announcement", String("TID_HUD_ANNOUNCE_OTHER_TEAM"), 0x99660000u, false, 1.18f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.hud.centreVisible = true;
        s.hud.centreMessage = c.message;
        s.hud.centreColour = c.colour;
        s.hud.centreMarkup = c.markup;
        s.hud.centreScale = c.scale;
        s.drawScoreMessage();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->getCurrentFrame(), last);
        EXPECT_EQ(panel->getPlayState(), MovieClip::kStopped);
        EXPECT_EQ(text->getText(), c.message);
        EXPECT_EQ(text->isMarkup(), c.markup);
        EXPECT_FLOAT_EQ(message->getMatrix().a, c.scale);
        const std::array<float, 4> back = text->getBackground();
        EXPECT_NEAR(back[3], ((c.colour >> 24) & 0xffu) / 255.0f, 1e-5f);
        EXPECT_NEAR(back[0], ((c.colour >> 16) & 0xffu) / 255.0f, 1e-5f);
        EXPECT_FALSE(child(panel, "title")->isVisible()); // no countdown: no title, no side line
        EXPECT_FALSE(child(panel, "side")->isVisible());
    }

    // The final countdown: the panel plays once from its first frame at each new countdown, the title and
    // the side line in the leading side's tint.
    s.hud.centreCountdown = true;
    s.hud.centreTitle = String("Final countdown");
    s.hud.centreSideText = String("Enemy team");
    s.hud.centreSideTint[0] = 255, s.hud.centreSideTint[1] = 0, s.hud.centreSideTint[2] = 0;
    ++s.hud.messagePanelRestarts;
    s.drawScoreMessage();
    EXPECT_EQ(panel->getCurrentFrame(), 0);
    EXPECT_EQ(panel->getPlayState(), MovieClip::kPlayingToEnd);
    EXPECT_EQ(fieldText(child(panel, "title"), "text"), String("Final countdown"));
    EXPECT_EQ(fieldText(child(panel, "side"), "text"), String("Enemy team"));
    for (const char* line : {"title", "side"}) {
        EXPECT_TRUE(child(panel, line)->isVisible()) << line;
        EXPECT_EQ(child(panel, line)->getColorTransform().multiplyRed, 255) << line;
        EXPECT_EQ(child(panel, line)->getColorTransform().multiplyGreen, 0) << line;
    }
    s.drawScoreMessage(); // the same countdown does not start it again
    EXPECT_EQ(s.messagePanelStarts, s.hud.messagePanelRestarts);

    // Mode 11's banner sets its own font size; the next message has the field's own again.
    s.hud.centreCountdown = false;
    const int designed = text->getFontSize();
    s.hud.centreFontSize = 30;
    s.drawScoreMessage();
    if (designed > 0) {
        EXPECT_EQ(text->getFontSize(), 30);
    }
    s.hud.centreFontSize = 0;
    s.drawScoreMessage();
    EXPECT_EQ(text->getFontSize(), designed);

    // Nothing to say: the panel hides.
    s.hud.centreVisible = false;
    s.drawScoreMessage();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(BattleScreenHudPanelsTest, APlayedBattleShowsItsScoresAndCentreMessageInTheClipTree) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& shown = *manager->battleScreen;
    ASSERT_TRUE(shown.layoutBuilt());
    float time = 0.0f;
    for (int frame = 0; frame < 140; ++frame) { // past the intro (6 s)
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_TRUE(shown.introDone);
    const int32_t local = std::max(state->getLocalTeam(), 0);
    MovieClip* left = shown.teamPanelClips[0];
    MovieClip* right = shown.teamPanelClips[1];
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(fieldText(child(left, "value_box"), "value_text"), String::valueOf(state->getTeamScore(local)));
    EXPECT_EQ(fieldText(child(right, "value_box"), "value_text"), String::valueOf(state->getTeamScore(1 - local)));
    EXPECT_EQ(shown.describeTeamPanels().startsWith(String::format("team panels: left \"%d\"", state->getTeamScore(local))),
              true)
        << shown.describeTeamPanels().c_str();

    // The overtime's banner runs: the centre shows the mode row's overtime message, localized.
    shown.hud.announcementTime = 0.0f;
    shown.hud.scoreEvents.clear();
    shown.bannerTime = 2.0f;
    shown.update(0.05f);
    MovieClip* message = child(shown.scoreMessagePanel, "message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(shown.scoreMessagePanel->isVisible());
    const Table48Data* row = findTable48ByGameMode(state->gameMode);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getOvertimeText(), String("TID_HUD_OVERTIME")); // the sample row names its message
    const String overtime = *localize(row->getOvertimeText());
    EXPECT_EQ(fieldText(message, "text"), overtime);
    EXPECT_NE(shown.describeTeamPanels().indexOf(String::format("centre \"%s\" shown", overtime.c_str())), -1)
        << shown.describeTeamPanels().c_str();
}

} // namespace
} // namespace ql::test
