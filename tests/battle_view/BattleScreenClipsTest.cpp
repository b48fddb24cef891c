#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

#include "BuiltScreenTest.h"
#include "MemoryTexts.h"

#include "TestSupport.h"
#include "battle/GameModes.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/hud/KillFeed.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/IntroPanel.h"
#include "battle_view/state/IntroSequence.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "app/HomeUiContext.h"
#include "app/ListUpdateState.h"
#include "app/QLIDManager.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table01Data.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table48Data.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "net/BattleResultMessage.h"
#include "home/PayloadRecords.h"
#include "home/HomeSettings.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/CatalogueMessage.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/view/EffectPlayers.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"
#include "ui/TextFitter.h"

// The drawn battle screen: the parts and panels of the battle layout file, what each frame writes into
// them, the charge gauge of the charge rule, the reward counter and the displayed scores.

namespace ql::test {
namespace {

TEST(BattleScreenChargeFiguresTest, SecondsLeftCountToTheThresholdThenThroughTheExtension) {
    struct Case {
        int32_t value, seconds;
    } cases[] = {{200, 1}, {201, 7}, {220, 7}, {221, 6}, {339, 1}, {340, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(BattleScreen::chargeSecondsLeft(c.value), c.seconds) << c.value;
    }
}

TEST(BattleScreenChargeFiguresTest, ThePulseSwellsToOneAndAHalfAndSettles) {
    EXPECT_FLOAT_EQ(BattleScreen::chargePulseScale(0.0f), 1.0f);
    EXPECT_NEAR(BattleScreen::chargePulseScale(0.5f), 1.0f, 1e-4f);   // the pulse starts at its base
    EXPECT_NEAR(BattleScreen::chargePulseScale(0.335f), 1.5f, 1e-4f); // the swell's top
    EXPECT_GT(BattleScreen::chargePulseScale(0.4f), 1.0f);
    EXPECT_LT(BattleScreen::chargePulseScale(0.1f), BattleScreen::chargePulseScale(0.3f)); // settling back
    EXPECT_NEAR(BattleScreen::chargePulseScale(0.0001f), 1.0f, 0.02f);
}

using BattleScreenClipsTest = BuiltScreenTest;

TEST_F(BattleScreenClipsTest, TheBattleBuildsItsScreenFromTheLayoutAndTheFrameWritesTheTimer) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& shown = *manager->battleScreen;
    ASSERT_TRUE(shown.layoutBuilt());
    ASSERT_EQ(shown.anchoredParts.size(), 10u);
    // The layout has the top centre, bottom centre, bottom right, top left and top right parts.
    for (int kind : {2, 3, 4, 7, 8}) {
        EXPECT_NE(shown.anchoredParts[static_cast<size_t>(kind)], nullptr) << kind;
    }
    for (int kind : {0, 1, 5, 6, 9}) {
        EXPECT_EQ(shown.anchoredParts[static_cast<size_t>(kind)], nullptr) << kind;
    }
    ASSERT_NE(shown.timerPanelClip, nullptr);
    ASSERT_NE(shown.timerTextField, nullptr);
    EXPECT_EQ(shown.findAnchoredClip(String("timer_panel")), shown.timerPanelClip);
    EXPECT_EQ(shown.findAnchoredClip(String("no_such_clip")), nullptr);
    EXPECT_EQ(shown.findAnchoredTextField(String("hint_text_2")), shown.hintLineFields[1]);
    EXPECT_FALSE(shown.hintLineFields[1]->isVisible());
    for (const char* name : {"location_name", "location_detail"}) {
        TextField* line = shown.findAnchoredTextField(String(name));
        ASSERT_NE(line, nullptr) << name;
        EXPECT_FALSE(line->isVisible()) << name;
        EXPECT_TRUE(line->getText().isEmpty()) << name;
    }
    EXPECT_EQ(shown.layer.getParent() == nullptr, true); // no game stage in a test: the layer waits for a parent

    float time = 0.0f;
    for (int frame = 0; frame < 140; ++frame) { // past the intro's 6 s
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_TRUE(shown.introDone);
    // The timer panel shows the frame's timer text; the indicator sits at the frame's bars.
    EXPECT_EQ(shown.timerPanelClip->isVisible(), shown.timerPanel.shown);
    EXPECT_EQ(shown.timerTextField->getText(), shown.timerPanel.text);
    if (shown.timerPanel.shown) {
        EXPECT_FALSE(shown.timerPanel.text.isEmpty());
    }
    ASSERT_NE(shown.connectionIndicator, nullptr);
    EXPECT_EQ(shown.connectionIndicator->getCurrentFrame(), shown.connectionFrame);
    EXPECT_FLOAT_EQ(shown.timerPanelClip->getY(), shown.timerPanelY); // settled once the intro is over

    // The outcome brings the result banner up at the frame of the result, the status panel down.
    state->battleOutcome = 0;
    shown.onBattleEnded();
    shown.update(0.05f);
    ASSERT_NE(shown.resultBannerClip, nullptr);
    EXPECT_TRUE(shown.resultBannerClip->isVisible());
    EXPECT_EQ(shown.resultBannerClip->getCurrentFrame(), 0);
    EXPECT_FALSE(shown.statusPanelClip->isVisible());
}

TEST_F(BattleScreenClipsTest, TheResultBannerFrameFollowsTheOutcomeAndThePlacingModes) {
    struct Case {
        int32_t gameMode, outcome, frame;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {6, 1, 0}, {6, 2, 1}, {9, 0, 1}};
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        BattleScreen& s = build();
        s.introDone = true;
        s.resultBannerShown = true;
        state->battleOutcome = c.outcome;
        s.updateLayoutClips(*state, 0.05f);
        EXPECT_EQ(s.resultBannerFrame, c.frame) << c.gameMode << " " << c.outcome;
        EXPECT_EQ(s.resultBannerClip->getCurrentFrame(), c.frame);
    }
}

TEST_F(BattleScreenClipsTest, AGuidedBattleShowsOnlyTheBottomRightPartAndAWatcherNoIndicator) {
    state->battleType = 5;
    BattleScreen& guided = build();
    for (int kind = 0; kind < BattleScreen::kAnchorKinds; ++kind) {
        if (MovieClip* part = guided.anchoredParts[static_cast<size_t>(kind)].get()) {
            EXPECT_EQ(part->isVisible(), kind == 4) << kind;
        }
    }
    state->battleType = 0;
    state->viewerKind = 1;
    BattleScreen& watching = build();
    EXPECT_FALSE(watching.connectionIndicator->isVisible());
    EXPECT_TRUE(watching.spectateNameLabel->isVisible());
    EXPECT_EQ(watching.rewardCounterPanel, nullptr);
    EXPECT_EQ(watching.chargeGauge, nullptr);
}

TEST_F(BattleScreenClipsTest, TheChargeGaugeFillsThenShowsItsSecondsAndBeeps) {
    state->activeModifiers = {BattleScreen::kChargeModifier};
    BattleScreen& s = build();
    ASSERT_NE(s.chargeGauge, nullptr); // made with the screen, hidden until the intro is over
    EXPECT_FALSE(s.chargeGauge->isVisible());
    ASSERT_NE(state->currentSet, nullptr);
    state->tick = state->displayTick = 100;
    s.updateChargeGauge(*state, 0.05f);
    EXPECT_FALSE(s.chargeGauge->isVisible());
    s.introDone = true;
    MovieClip* fill = s.chargeGauge->findMovieClip("fill");
    MovieClip* full = s.chargeGauge->findMovieClip("full");
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(full, nullptr);
    // Half way: the fill's middle frame; the view's lag of 2 ticks counts in.
    state->currentSet->rule16 = 98;
    state->tick = 102;
    s.updateChargeGauge(*state, 0.05f);
    EXPECT_TRUE(s.chargeGauge->isVisible());
    EXPECT_EQ(s.chargeGaugeValue, 100);
    EXPECT_EQ(s.chargeGauge->getCurrentFrame(), 0);
    EXPECT_EQ(fill->getCurrentFrame(), 100 * (fill->getFrameCount() - 1) / 200);
    EXPECT_FALSE(full->isVisible());
    // Past the threshold: the ready frame, the full clip starts, the seconds of the extension show.
    state->currentSet->rule16 = 210;
    state->tick = state->displayTick;
    s.updateChargeGauge(*state, 0.05f);
    EXPECT_EQ(s.chargeGauge->getCurrentFrame(), 1);
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(s.chargeFullStarts, 1);
    TextField* text = s.chargeGauge->findTextField("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(s.chargeSecondsShown, 7);
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(text->getText().isEmpty());
    // The last three seconds beep once a second, each beep pulsing the text.
    int32_t beeps = 0;
    for (int32_t v = 280; v <= 340; v += 1) {
        state->currentSet->rule16 = v;
        s.updateChargeGauge(*state, 0.05f);
        beeps = s.chargeBeeps;
    }
    EXPECT_GE(beeps, 2);
    EXPECT_LE(beeps, 3);
    // A count from a broken snapshot stays in the gauge's range.
    state->currentSet->rule16 = -5000;
    state->tick = state->displayTick - 100000;
    s.updateChargeGauge(*state, 0.05f);
    EXPECT_EQ(s.chargeGaugeValue, 0);
}

TEST_F(BattleScreenClipsTest, TheRewardCounterShowsARiseTimesTheMultiplier) {
    state->activeModifiers = {BattleScreen::kRewardModifier};
    state->rewardMultiplier = 10;
    BattleScreen& s = build();
    ASSERT_NE(s.rewardCounterPanel, nullptr);
    EXPECT_EQ(s.rewardShown, 0);
    MovieClip* resting = s.rewardCounterPanel->findMovieClip("flash");
    ASSERT_NE(resting, nullptr);
    ASSERT_GE(resting->getFrameIndexByLabel("rest"), 0);
    EXPECT_EQ(resting->getCurrentFrame(), resting->getFrameIndexByLabel("rest"));
    EXPECT_EQ(s.rewardCounterPanel->findTextField("text")->getText(), s.rewardCounterText);
    BattlePlayerEntry* own = nullptr;
    for (auto& entry : state->players) {
        if (entry != nullptr && entry->index == state->getLocalPlayerIndex()) own = entry.get();
    }
    ASSERT_NE(own, nullptr);
    own->counterValue = 3;
    s.updateRewardCounter(*state);
    EXPECT_EQ(s.rewardShown, 30);
    EXPECT_EQ(s.rewardCounterPanel->findTextField("text")->getText(), s.rewardCounterText);
    MovieClip* flash = s.rewardCounterPanel->findMovieClip("flash");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getPlayState(), MovieClip::kPlayingToEnd);
    // A fall or the same value changes nothing.
    own->counterValue = 2;
    s.updateRewardCounter(*state);
    own->counterValue = 3;
    s.updateRewardCounter(*state);
    EXPECT_EQ(s.rewardCounterRises, 1);
    EXPECT_EQ(s.rewardShown, 30);
}

TEST_F(BattleScreenClipsTest, DisplayedScoresFollowTheScoreAfterAFlushOrWhileUnset) {
    ASSERT_FALSE(state->players.empty());
    BattlePlayerEntry& entry = *state->players.front();
    struct Case {
        int32_t displayed;
        float stall;
        bool present;
        int32_t shown;
    } cases[] = {{-1, 0.0f, true, 7}, {4, 0.0f, true, 4}, {4, 0.3f, true, 7}, {-1, 0.3f, false, -1}};
    for (const Case& c : cases) {
        entry.score = 7;
        entry.displayedScore = c.displayed;
        entry.present = c.present;
        state->stallTimer = c.stall;
        BattleScreen::updateDisplayedScores(*state);
        EXPECT_EQ(entry.displayedScore, c.shown) << c.displayed << " " << c.stall;
    }
    entry.present = true;
}

TEST_F(BattleScreenClipsTest, HintLinesShowTheHudsHintsAndTheWatchedNameItsLabel) {
    state->viewerKind = 1;
    BattleScreen& s = build();
    s.introDone = true;
    s.panelsSettled = true;
    s.hud.hintLines[1] = String("Take the gem");
    s.hud.hintLineVisible[1] = true;
    s.hud.hintLineScale[1] = 1.18f;
    s.spectatedName = String("Watched");
    s.spectatedColour = 0xffff0000u;
    s.updateLayoutClips(*state, 0.05f);
    ASSERT_NE(s.hintLineFields[0], nullptr);
    ASSERT_NE(s.hintLineFields[1], nullptr);
    EXPECT_FALSE(s.hintLineFields[0]->isVisible());
    EXPECT_TRUE(s.hintLineFields[1]->isVisible());
    EXPECT_EQ(s.hintLineFields[1]->getText(), String("Take the gem"));
    EXPECT_FLOAT_EQ(s.hintLineFields[1]->getMatrix().a, 1.18f);
    TextField* name = s.spectateNameLabel->findTextField("text");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), String("Watched"));
    // The hint goes: its line hides.
    s.hud.hintLineVisible[1] = false;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(s.hintLineFields[1]->isVisible());
    // The first line pops with the panel that holds it; the line itself keeps its own scale.
    ASSERT_NE(s.hintPanel, nullptr);
    const float lineScale = s.hintLineFields[0]->getMatrix().a;
    s.hud.hintLines[0] = String("Hold the gate");
    s.hud.hintLineVisible[0] = true;
    s.hud.hintLineScale[0] = 1.5f;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_TRUE(s.hintLineFields[0]->isVisible());
    EXPECT_FLOAT_EQ(s.hintPanel->getMatrix().a, 1.5f);
    EXPECT_FLOAT_EQ(s.hintLineFields[0]->getMatrix().a, lineScale);
}

TEST_F(BattleScreenClipsTest, TheTopPanelsSlideInWithTheIntroAndSettle) {
    BattleScreen& s = build();
    ASSERT_NE(s.timerPanelClip, nullptr);
    ASSERT_NE(s.teamPanelClips[0], nullptr);
    s.introDone = false;
    s.slideOffset = 0.1f; // a tenth of a second of the intro left: pushed up by 50
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FLOAT_EQ(s.timerPanelClip->getY(), s.timerPanelY - 50.0f);
    EXPECT_FLOAT_EQ(s.teamPanelClips[0]->getY(), s.teamPanelY[0] - 50.0f);
    s.introDone = true;
    s.panelsSettled = true;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FLOAT_EQ(s.timerPanelClip->getY(), s.timerPanelY);
    EXPECT_FLOAT_EQ(s.teamPanelClips[1]->getY(), s.teamPanelY[1]);
}

// The mode panels of each mode come down with the rest of the top of the HUD while the intro plays and
// settle at the places the layout gives them; the next-player button rises from below the bottom.
TEST_F(BattleScreenClipsTest, TheModePanelsSlideInWithTheIntroAndSettleAtTheirLayoutPlaces) {
    struct Case {
        int32_t gameMode;
        std::vector<const char*> sliding; // the mode's panels that follow the slide
    } cases[] = {
        {1, {"objective_bar_left", "objective_bar_right", "objective_health_bar", "area_panel"}},
        {17, {"team_bar_left", "team_bar_right"}},
        {10, {"target_panel"}},
        {13, {"target_panel"}},
        {14, {"target_panel"}},
        {25, {"race_panel_25"}},
        {28, {"race_panel_28", "race_text_28"}},
    };
    const int32_t playbackWas = state->playbackMs;
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        BattleScreen& s = build();
        std::vector<std::tuple<const char*, MovieClip*, float>> rest;
        for (const char* name : c.sliding) {
            MovieClip* clip = s.findAnchoredClip(String(name));
            ASSERT_NE(clip, nullptr) << c.gameMode << " " << name;
            rest.emplace_back(name, clip, clip->getY());
        }
        ASSERT_NE(s.nextPlayerButton, nullptr);
        // A tenth of a second of the intro left: 50 points still to slide.
        state->playbackMs = 5900;
        s.introDone = false;
        s.hasIntroClip = true;
        s.update(0.01f);
        ASSERT_TRUE(s.isIntroPlaying()) << c.gameMode;
        ASSERT_NEAR(s.panelSlide, 50.0f, 0.01f);
        for (const auto& [name, clip, y] : rest) {
            EXPECT_NEAR(clip->getY(), y - 50.0f, 0.01f) << c.gameMode << " " << name;
        }
        EXPECT_NEAR(s.nextPlayerButton->getY(), s.usableHeight - 16.0f + 50.0f, 0.01f) << c.gameMode;
        s.introDone = true;
        s.update(0.01f);
        ASSERT_TRUE(s.panelsSettled);
        for (const auto& [name, clip, y] : rest) {
            EXPECT_FLOAT_EQ(clip->getY(), y) << c.gameMode << " " << name;
        }
        EXPECT_FLOAT_EQ(s.nextPlayerButton->getY(), s.usableHeight - 16.0f);
    }
    state->playbackMs = playbackWas;
}

TEST(BattleScreenIntroFrameTest, TheIntrosTimeStepsTheClipThroughItsFrames) {
    struct Case {
        float time, seconds;
        int32_t frames, frame;
    } cases[] = {{0.0f, 3.0f, 144, 0},     {1.5f, 3.0f, 144, 72},  {2.99f, 3.0f, 144, 143},
                 {3.0f, 3.0f, 144, 143},   {9.0f, 3.0f, 144, 143}, {-1.0f, 3.0f, 144, 0},
                 {1.0f, 0.0f, 144, 143},   {1.0f, 3.0f, 0, 0},     {1.0f, 3.0f, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(BattleScreen::introFrameFor(c.time, c.seconds, c.frames), c.frame) << c.time << " " << c.frames;
    }
}

TEST_F(BattleScreenClipsTest, TheIntroPlaysItsSoundsInOrderSchedulesTheVoiceAndThePanelGoes) {
    untilOwnCharacter();
    SoundManager::instance().stopAll();
    BattleScreen& s = build();
    ASSERT_NE(s.introClip, nullptr);
    EXPECT_EQ(s.introClip->getParent(), &s.layer);
    EXPECT_GT(s.introFightFrame, BattleScreen::kIntroSwishLastFrame);
    ASSERT_EQ(s.introSounds.size(), 1u);
    EXPECT_EQ(s.introSounds[0], String(BattleScreen::kIntroStartSound));
    ASSERT_NE(state->getLocalCharacter(), nullptr);
    int32_t swishFrame = -1, fightFrame = -1;
    for (int i = 0; i < 400 && !s.introDone; ++i) {
        const size_t before = s.introSounds.size();
        state->playbackMs += 20; // the battle's clock runs the intro
        s.update(0.02f);
        if (s.introSounds.size() > before && s.introSounds.back() == String(BattleScreen::kIntroSwishSound)) {
            swishFrame = s.introFrame;
        }
        if (s.introSounds.size() > before && s.introSounds.back() == String(BattleScreen::kIntroFightSound)) {
            fightFrame = s.introFrame;
            EXPECT_EQ(s.introSoundId, -1); // the start sound stops with the fight call
            EXPECT_TRUE(SoundManager::instance().hasPendingSound());
            EXPECT_GE(SoundManager::instance().pendingSoundDelay(), 0.4f - 1e-3f);
            EXPECT_LE(SoundManager::instance().pendingSoundDelay(), 0.7f + 1e-3f);
        }
    }
    EXPECT_TRUE(s.introDone);
    EXPECT_GE(swishFrame, BattleScreen::kIntroSwishFirstFrame);
    EXPECT_LE(swishFrame, BattleScreen::kIntroSwishLastFrame);
    EXPECT_GE(fightFrame, s.introFightFrame);
    EXPECT_TRUE(s.introVoiceScheduled);
    ASSERT_EQ(s.introSounds.size(), 3u); // each one-shot sound once
    EXPECT_EQ(s.introClip, nullptr);
    EXPECT_GT(s.introClipsRemoved, 0);
    SoundManager::instance().stopAll();
}

// The visible variants of a ribbon, by name.
std::string shownVariants(const MovieClip& ribbon) {
    std::string shown;
    for (const char* child : {"variant_a", "variant_b", "variant_other"}) {
        const DisplayObject* object = ribbon.getChildByName(child);
        if (object != nullptr && object->isVisible()) {
            shown += shown.empty() ? child : std::string(" ") + child;
        }
    }
    return shown;
}

TEST_F(BattleScreenClipsTest, TheRibbonShowsTheVariantOfTheSelectedRowUnlessTheFlagIsSet) {
    BattleScreen& s = build();
    ASSERT_NE(s.introClip, nullptr);
    MovieClip* ribbon = s.introClip->findMovieClip("region_banner");
    ASSERT_NE(ribbon, nullptr);
    const GameData* before = getSelectedGameData();
    struct Case {
        const char* row; // a language row's name, or null for no selected row
        bool flag;
        const char* shown;
    };
    const Case cases[] = {
        {BattleScreen::kRowVariantNameA, false, "variant_a"},
        {BattleScreen::kRowVariantNameB, false, "variant_b"},
        {"EN", false, "variant_other"},
        {nullptr, false, "variant_other"},
        {BattleScreen::kRowVariantNameA, true, "variant_other"},
        {BattleScreen::kRowVariantNameB, true, "variant_other"},
    };
    for (const Case& c : cases) {
        const Table01Data* row = c.row != nullptr ? findLanguage(String(c.row)) : nullptr;
        ASSERT_EQ(row == nullptr, c.row == nullptr) << c.row;
        setSelectedGameData(row);
        // Start from the opposite of the expected state, so that every child is set each time.
        for (const char* child : {"variant_a", "variant_b", "variant_other"}) {
            ribbon->getChildByName(child)->setVisible(std::string(child) != c.shown);
        }
        BattleScreen::chooseRowVariant(ribbon, c.flag);
        EXPECT_EQ(shownVariants(*ribbon), c.shown) << (c.row != nullptr ? c.row : "no row") << " flag " << c.flag;
    }
    setSelectedGameData(before);
    BattleScreen::chooseRowVariant(nullptr, false); // nothing to choose
    // A clip without the variants is left as it is.
    MovieClip* portrait = s.introClip->findMovieClip("side_a");
    ASSERT_NE(portrait, nullptr);
    BattleScreen::chooseRowVariant(portrait, false);
    EXPECT_TRUE(portrait->isVisible());
    SoundManager::instance().stopAll();
}

TEST_F(BattleScreenClipsTest, TheIntroRibbonsTakeTheirVariantsWhenThePanelIsBuilt) {
    const GameData* before = getSelectedGameData();
    setSelectedGameData(findLanguage(String(BattleScreen::kRowVariantNameB)));
    BattleScreen& s = build();
    setSelectedGameData(before);
    ASSERT_NE(s.introClip, nullptr);
    EXPECT_EQ(s.introVariants[0], String("variant_b"));
    EXPECT_EQ(s.introVariants[1], String("variant_other")); // the footer takes the flag: never a row's own
    EXPECT_EQ(shownVariants(*s.introClip->findMovieClip("region_banner")), "variant_b");
    EXPECT_FALSE(s.introClip->isInteractive()); // the panel lies over the controls without taking touches
    EXPECT_TRUE(s.layer.isInteractive());
    EXPECT_FALSE(s.introSounds.empty());
    SoundManager::instance().stopAll();
}

TEST_F(BattleScreenClipsTest, WithoutTheIntroFlagTheBattleStartsWithItsIntroOver) {
    setIntroEnabled(false);
    BattleScreen& s = build();
    setIntroEnabled(true);
    EXPECT_EQ(s.introClip, nullptr);
    EXPECT_EQ(s.introSequence, nullptr);
    EXPECT_TRUE(s.introDone);
    EXPECT_TRUE(s.introSounds.empty());
    EXPECT_EQ(s.introSoundId, -1);
    EXPECT_EQ(s.introTimeLeft(), 0.0f);
    EXPECT_EQ(s.describeIntroClip(), String("none, 0 portraits placed, 0 of 0 modifier icons, 0 effects"));
}

TEST_F(BattleScreenClipsTest, WithoutTheIntroFlagATrainingBattleShowsTheBareClipWithItsVariants) {
    state->setBattleType(8);
    setIntroEnabled(false);
    BattleScreen& s = build();
    setIntroEnabled(true);
    ASSERT_NE(s.introClip, nullptr);
    EXPECT_EQ(s.introClip->getParent(), &s.layer);
    EXPECT_FALSE(s.introClip->isInteractive());
    EXPECT_TRUE(s.introDone);
    EXPECT_EQ(s.introPortraitsPlaced, 0); // not filled
    EXPECT_TRUE(s.introSounds.empty());   // and silent
    EXPECT_EQ(s.introSoundId, -1);
    EXPECT_NE(s.introVariants[0], String("none"));
    EXPECT_EQ(s.introVariants[1], String("variant_other"));
    s.update(0.05f);
    EXPECT_NE(s.introClip, nullptr) << "a training battle keeps the clip up";
}

// Game mode 24 with seats left: each side's single-portrait clip names its player the way the slots do, in
// green in a device battle of the second kind, like the name of the player's first character slot.
TEST_F(BattleScreenClipsTest, ASinglePortraitNamesItsPlayerLikeTheSlotsDo) {
    ASSERT_GE(state->players.size(), 2u);
    state->gameMode = 24;
    const int32_t local = state->getLocalTeam();
    for (size_t i = 0; i < state->players.size(); ++i) {
        if (BattlePlayerEntry* entry = state->players[i].get()) {
            entry->present = i < 2;
            entry->team = i == 0 ? local : 1 - local;
            entry->name = String::format("seat %d", static_cast<int>(i));
        }
    }
    ASSERT_NE(state->getPlayerCount(), getModePlayerCount(24)) << "not every seat taken";
    const int32_t kindBefore = mode.deviceBattleKind;
    mode.deviceBattleKind = 2;
    BattleScreen& s = build();
    mode.deviceBattleKind = kindBefore;
    ASSERT_NE(s.introClip, nullptr);
    const std::array<float, 4> green = BattleScreen::argbColourOf(0xff00ff00u);
    const struct {
        const char* side;
        const char* list;
        int32_t player;
    } sides[] = {{"side_a", "list_a1", 0}, {"side_b", "list_b1", 1}};
    for (const auto& c : sides) {
        SCOPED_TRACE(c.side);
        MovieClip* side = s.introClip->findMovieClip(c.side);
        ASSERT_NE(side, nullptr);
        MovieClip* single = side->findMovieClip("single_portrait");
        MovieClip* list = side->findMovieClip(c.list);
        ASSERT_NE(single, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(single->isVisible());
        const TextField* name = single->findTextField("name");
        const TextField* slotName = list->findTextField(introNameSlot(1).c_str());
        ASSERT_NE(name, nullptr);
        ASSERT_NE(slotName, nullptr);
        EXPECT_EQ(name->getText(), slotName->getText());
        EXPECT_FALSE(name->getText().isEmpty());
        EXPECT_EQ(name->getTextColour(), green);
        EXPECT_EQ(slotName->getTextColour(), green);
    }
    SoundManager::instance().stopAll();
}

TEST_F(BattleScreenClipsTest, TheIntroHasAnIconEntryPerActiveModifierAndGoesWhenTheIntroEnds) {
    struct Case {
        std::vector<int32_t> modifiers;
        size_t entries, icons; // modifier 15 has no icon: its entry stays empty
    } cases[] = {{{}, 0u, 0u}, {{15}, 1u, 0u}, {{15, 16, 3}, 3u, 2u}};
    for (const Case& c : cases) {
        state->activeModifiers = c.modifiers;
        BattleScreen& s = build();
        ASSERT_NE(s.introClip, nullptr);
        ASSERT_EQ(s.introExtraClips.size(), c.entries);
        size_t icons = 0;
        for (const std::unique_ptr<MovieClip>& icon : s.introExtraClips) {
            icons += icon != nullptr ? 1u : 0u;
        }
        EXPECT_EQ(icons, c.icons);
        for (int i = 0; i < 200 && !s.introDone; ++i) {
            state->playbackMs += 50; // the battle's clock runs the intro
            s.update(0.05f);
        }
        EXPECT_EQ(s.introClip, nullptr) << "the panel goes when the intro ends";
    }
    state->activeModifiers.clear();
    SoundManager::instance().stopAll();
}

TEST_F(BattleScreenClipsTest, TheTeamPanelsShowTheModesLookAndTheRoundMarkersStartHidden) {
    struct Case {
        int32_t mode, frame;
    } cases[] = {{0, 0}, {5, 1}, {16, 2}, {17, 3}, {22, 5}, {23, 4}, {11, 0}};
    for (const Case& c : cases) {
        state->gameMode = c.mode;
        BattleScreen& s = build();
        ASSERT_NE(s.roundMarkers, nullptr);
        EXPECT_FALSE(s.roundMarkers->isVisible());
        for (MovieClip* panel : s.teamPanelClips) {
            ASSERT_NE(panel, nullptr) << c.mode;
            MovieClip* icon = panel->findMovieClip("header")->findMovieClip("mode_icon");
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->getCurrentFrame(), c.frame) << "mode " << c.mode;
        }
    }
}

TEST_F(BattleScreenClipsTest, ATrainingBattleKeepsItsIntroClipUpAtItsLastFrame) {
    state->setBattleType(8);
    BattleScreen& s = build();
    ASSERT_NE(s.introClip, nullptr);
    for (int i = 0; i < 200 && !s.introDone; ++i) {
        state->playbackMs += 50; // the battle's clock runs the intro
        s.update(0.05f);
    }
    EXPECT_TRUE(s.introDone);
    ASSERT_NE(s.introClip, nullptr);
    EXPECT_EQ(s.introClip->getCurrentFrame(), s.introClip->getFrameCount() - 1);
    SoundManager::instance().stopAll();
}

TEST_F(BattleScreenClipsTest, AKillShowsItsBannerInTheLeftTeamPanelSlidingToItsPlace) {
    BattleScreen& s = build();
    ASSERT_NE(s.killBannerClips[0], nullptr);
    ASSERT_NE(s.killBannerClips[1], nullptr);
    EXPECT_FALSE(s.killBannerClips[0]->isVisible()); // no kill yet
    ASSERT_GE(state->players.size(), 2u);
    KillFeedEntry entry;
    entry.killer = state->players[0]->index;
    entry.victim = state->players[1]->index;
    entry.value = 1;
    s.hud.teamKillFeed.add(entry);
    KillFeedContext context;
    context.state = state;
    context.gameMode = state->gameMode;
    s.hud.teamKillFeed.update(0.05f, context);
    s.updateLayoutClips(*state, 0.05f);
    MovieClip* banner = s.killBannerClips[0];
    ASSERT_TRUE(s.hud.teamKillFeed.banner().visible);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(s.killBannerClips[1]->isVisible());
    // Sliding in from the left: short of its place in the panel, then at it.
    EXPECT_LT(banner->getX(), s.killBannerX[0]);
    for (int frame = 0; frame < 10; ++frame) {
        s.hud.teamKillFeed.update(0.05f, context);
    }
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_NEAR(banner->getX(), s.killBannerX[0], 1e-3f); // slid in within a quarter second
    EXPECT_EQ(banner->findTextField("victim_text")->getText(), s.hud.teamKillFeed.banner().victimName);
}

TEST_F(BattleScreenClipsTest, TheKillBannerDrawsLowerInTheRaisedGameModes) {
    BattleScreen& s = build();
    MovieClip* banner = s.killBannerClips[0];
    ASSERT_NE(banner, nullptr);
    ASSERT_GE(state->players.size(), 2u);
    const struct {
        int32_t mode;
        float drop;
    } cases[] = {{11, 140.0f}, {26, 140.0f}, {0, 0.0f}, {22, 0.0f}, {17, 140.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        KillFeedEntry entry;
        entry.killer = state->players[0]->index;
        entry.victim = state->players[1]->index;
        s.hud.teamKillFeed.add(entry);
        KillFeedContext context;
        context.state = state;
        context.gameMode = c.mode;
        s.hud.teamKillFeed.update(0.05f, context);
        s.showKillBanner(banner, s.killBannerX[0], s.hud.teamKillFeed);
        EXPECT_FLOAT_EQ(banner->getY(), s.killBannerY[0] + c.drop);
        s.hud.teamKillFeed.update(10.0f, context); // the entry runs out before the next one
    }
}

TEST_F(BattleScreenClipsTest, TheDrawnKillBannerShowsTheValueColoursAndBadgesTheFeedSet) {
    BattleScreen& s = build();
    MovieClip* banner = s.killBannerClips[0];
    ASSERT_NE(banner, nullptr);
    MovieClip* killerStrip = banner->findMovieClip("killer_colour");
    MovieClip* victimStrip = banner->findMovieClip("victim_colour");
    MovieClip* valueMarker = banner->findMovieClip("value_marker");
    MovieClip* noValueMarker = banner->findMovieClip("no_value_marker");
    MovieClip* badge = banner->findMovieClip("badge");
    TextField* value = banner->findTextField("value_text");
    ASSERT_TRUE(killerStrip && victimStrip && valueMarker && noValueMarker && badge && value);
    // The feed's values as a filled banner has them: a value, or the badges of game mode 9.
    struct Case {
        bool valueHidden, valueMarker, killerShown;
        const char* valueText;
        int32_t leftBadge, rightBadge;
    } cases[] = {{false, true, true, "3", -1, -1}, {false, false, false, "", -1, -1}, {true, false, true, "", 2, 1}};
    KillFeedBanner& shown = const_cast<KillFeedBanner&>(s.hud.teamKillFeed.banner());
    for (const Case& c : cases) {
        shown.visible = true;
        shown.valueHidden = c.valueHidden;
        shown.valueMarker = c.valueMarker;
        shown.valueText = String(c.valueText);
        shown.killerSideVisible = c.killerShown;
        shown.killerColour = 0x3080ffu;
        shown.victimColour = 0xff2000u;
        shown.leftBadgeFrame = c.leftBadge;
        shown.rightBadgeFrame = c.rightBadge;
        shown.timelinePlayed = false;
        s.showKillBanner(banner, s.killBannerX[0], s.hud.teamKillFeed);
        SCOPED_TRACE(c.valueText);
        EXPECT_EQ(value->isVisible(), !c.valueHidden);
        EXPECT_EQ(value->getText(), String(c.valueText));
        EXPECT_EQ(valueMarker->isVisible(), !c.valueHidden && c.valueMarker);
        EXPECT_EQ(noValueMarker->isVisible(), !c.valueHidden && !c.valueMarker);
        EXPECT_EQ(killerStrip->isVisible(), c.killerShown);
        EXPECT_EQ(killerStrip->getColorTransform().multiplyRed, 0x30);
        EXPECT_EQ(killerStrip->getColorTransform().multiplyBlue, 0xff);
        EXPECT_EQ(victimStrip->getColorTransform().multiplyGreen, 0x20);
        EXPECT_EQ(badge->isVisible(), c.leftBadge >= 0);
        if (c.leftBadge >= 0) {
            EXPECT_EQ(badge->getCurrentFrame(), c.leftBadge);
            EXPECT_EQ(badge->findMovieClip("badge_right")->getCurrentFrame(), c.rightBadge);
        }
        EXPECT_EQ(banner->getCurrentFrame(), 0) << "a new entry starts at the first frame";
    }
    // Once the banner is in, its timeline plays to its end once.
    shown.timelinePlayed = true;
    s.showKillBanner(banner, s.killBannerX[0], s.hud.teamKillFeed);
    EXPECT_EQ(banner->getPlayState(), MovieClip::kPlayingToEnd);
}

TEST_F(BattleScreenClipsTest, KillBannersShowBothPlayersCharacterIcons) {
    // The export of a character row's name: at most 10 characters and the suffix.
    EXPECT_EQ(killIconExport(String("archer")), String("archer_kill_icon"));
    EXPECT_EQ(killIconExport(String("gear_ring_character")), String("gear_ring__kill_icon"));
    EXPECT_TRUE(killIconExport(String()).isEmpty());

    BattleScreen& s = build();
    MovieClip* banner = s.killBannerClips[0];
    ASSERT_NE(banner, nullptr);
    MovieClip* killerSlot = banner->findMovieClip("killer_icon");
    MovieClip* victimSlot = banner->findMovieClip("victim_icon");
    ASSERT_TRUE(killerSlot && victimSlot);
    struct Case {
        const char* killer;
        const char* victim;
        bool killerShown, killerIcon, victimIcon;
    } cases[] = {{"archer_kill_icon", "knight_kill_icon", true, true, true},
                 {"archer_kill_icon", "", false, false, false},
                 {"tower_kill_icon", "mage_kill_icon", true, false, true}}; // no icon for a tower
    KillFeedBanner& shown = const_cast<KillFeedBanner&>(s.hud.teamKillFeed.banner());
    shown.visible = true;
    for (const Case& c : cases) {
        shown.killerIcon = String(c.killer);
        shown.victimIcon = String(c.victim);
        shown.killerSideVisible = c.killerShown;
        s.showKillBanner(banner, s.killBannerX[0], s.hud.teamKillFeed);
        SCOPED_TRACE(c.killer);
        EXPECT_EQ(killerSlot->isVisible(), c.killerIcon);
        EXPECT_EQ(victimSlot->isVisible(), c.victimIcon);
        EXPECT_EQ(s.killIconClips[0][1] != nullptr, c.victimIcon);
        if (s.killIconClips[0][1] != nullptr) {
            EXPECT_EQ(s.killIconClips[0][1]->getParent(), victimSlot);
        }
        EXPECT_LE(victimSlot->getNumChildren(), 1) << "a new icon replaces the old one";
    }

    // The feed names the icons of the players' characters as the HUD last saw them.
    ClientBattleState two;
    two.resetPlayers(2);
    for (int32_t i = 0; i < 2; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i;
        two.appendPlayer(std::move(entry));
    }
    std::vector<String> names = {String("duelist"), String()};
    KillFeed feed(true, 0.0f);
    KillFeedEntry kill;
    kill.killer = 0;
    kill.victim = 1;
    feed.add(kill);
    KillFeedContext context;
    context.state = &two;
    context.characterNames = &names;
    feed.update(0.05f, context);
    EXPECT_EQ(feed.banner().killerIcon, String("duelist_kill_icon"));
    EXPECT_TRUE(feed.banner().victimIcon.isEmpty()) << "no character seen for the victim";
}

TEST_F(BattleScreenClipsTest, KillBannersTakeTheirSideColoursFromTheSettingsRow) {
    // The sample settings give five relative-team colours of their own (not the feeds' defaults).
    const Array<int32_t>& colours = table9IntList(Table09Setting::RelativeTeamColours);
    ASSERT_GE(colours.count(), 5);
    const auto colour = [&colours](int32_t i) { return static_cast<uint32_t>(colours[i]); };
    ASSERT_NE(colour(0), 0x37E3F7u);
    // Players 0 and 1 on the local team 0, players 2 and 3 on team 1.
    ClientBattleState shown;
    shown.resetPlayers(4);
    for (int32_t i = 0; i < 4; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i < 2 ? 0 : 1;
        entry->name = String::valueOf(100 + i);
        shown.appendPlayer(std::move(entry));
    }
    shown.localPlayerIndex = 0;
    shown.localTeam = 0;
    shown.tick = 10;
    const_cast<BattlePlayerEntry*>(shown.player(0))->killList = {{2, 1}}; // a kill of the local team
    const_cast<BattlePlayerEntry*>(shown.player(3))->killList = {{1, 1}}; // a death of the local team
    BattleHud hud;
    hud.updateKillFeed(shown, BattleHudFrame{}, 0.05f);
    EXPECT_TRUE(hud.settingsColours);
    // The left feed: the killer in the own-side colour; the right feed the other way round.
    const struct {
        const KillFeed* feed;
        uint32_t killer, victim;
    } cases[] = {{&hud.teamKillFeed, colour(0), colour(1)}, {&hud.ownDeathFeed, colour(1), colour(0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed->fromLeft() ? "left" : "right");
        ASSERT_TRUE(c.feed->banner().visible);
        EXPECT_EQ(c.feed->banner().killerColour, c.killer);
        EXPECT_EQ(c.feed->banner().victimColour, c.victim);
        EXPECT_FALSE(c.feed->banner().valueHidden); // mode 0: the value shows
    }
}

TEST_F(BattleScreenClipsTest, TheAttackLockShowsTheFlagOverlayOncePerLock) {
    BattleScreen& s = build();
    ASSERT_NE(s.localFlagClip, nullptr);
    ClientCharacterObject* own = state->getLocalCharacter();
    if (own == nullptr) {
        float time = 0.0f;
        for (int frame = 0; frame < 20 && own == nullptr; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            own = state->getLocalCharacter();
        }
    }
    ASSERT_NE(own, nullptr);
    own->statusBytes[2] = 0;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(s.localFlagClip->isVisible());
    own->statusBytes[2] = 1; // status C: the attack lock
    s.updateLayoutClips(*state, 0.05f);
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_TRUE(s.localFlagClip->isVisible());
    EXPECT_EQ(s.flagClipStarts, 1);
    own->statusBytes[2] = 0;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(s.localFlagClip->isVisible());
    own->statusBytes[2] = 1;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_EQ(s.flagClipStarts, 2);
}

TEST_F(BattleScreenClipsTest, EachModeKeepsItsBarsAndPanelsAndLetsTheOtherCandidatesGo) {
    struct Case {
        int32_t gameMode;
        const char *leftBar, *rightBar; // the clips the two team bars are
        const char* race;               // the race candidate kept (null: none)
        bool wavePanel, targetPanel;    // the wave countdown and the target panel kept
        int32_t clipsLetGo;             // with the reward holder (no reward rule here)
    } cases[] = {
        {17, "team_bar_left", "team_bar_right", nullptr, false, true, 5},
        {29, "objective_bar_left", "target_bar_right", nullptr, false, true, 5},
        {1, "objective_bar_left", "objective_bar_right", nullptr, false, true, 5},
        {11, "objective_bar_left", "objective_bar_right", nullptr, true, false, 5},
        {25, "objective_bar_left", "objective_bar_right", "race_panel_25", false, true, 4},
        {28, "objective_bar_left", "objective_bar_right", "race_panel_28", false, true, 4},
    };
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        BattleScreen& s = build();
        EXPECT_EQ(s.teamBars[0], s.findAnchoredClip(String(c.leftBar))) << c.gameMode;
        EXPECT_EQ(s.teamBars[1], s.findAnchoredClip(String(c.rightBar))) << c.gameMode;
        ASSERT_NE(s.teamBars[0], nullptr);
        // Only the bars of the mode may show; the other candidates are hidden.
        for (const char* name : {"team_bar_left", "team_bar_right", "objective_bar_left", "objective_bar_right",
                                 "target_bar_right"}) {
            MovieClip* clip = s.findAnchoredClip(String(name));
            ASSERT_NE(clip, nullptr) << name;
            if (clip != s.teamBars[0] && clip != s.teamBars[1]) {
                EXPECT_FALSE(clip->isVisible()) << c.gameMode << " " << name;
            }
        }
        if (c.gameMode == 17) {
            EXPECT_TRUE(s.teamBars[0]->findMovieClip("mode_17")->isVisible());
            EXPECT_FALSE(s.teamBars[0]->findMovieClip("mode_21")->isVisible());
            EXPECT_FALSE(s.teamBars[1]->findMovieClip("mode_26")->isVisible());
        }
        EXPECT_EQ(s.raceScorePanel, c.race != nullptr ? s.findAnchoredClip(String(c.race)) : nullptr) << c.gameMode;
        for (const char* name : {"race_panel_25", "race_panel_27", "race_panel_28"}) {
            if (c.race == nullptr || String(name) != String(c.race)) {
                EXPECT_EQ(s.findAnchoredClip(String(name)), nullptr) << c.gameMode << " " << name;
            }
        }
        EXPECT_EQ(s.findAnchoredClip(String("wave_countdown_panel")) != nullptr, c.wavePanel) << c.gameMode;
        EXPECT_EQ(s.findAnchoredClip(String("target_panel")) != nullptr, c.targetPanel) << c.gameMode;
        EXPECT_EQ(s.layoutClipsDeleted, c.clipsLetGo) << c.gameMode;
        EXPECT_EQ(s.areaPanel != nullptr && s.areaPanel->isVisible(), false); // mode 18 only
        EXPECT_FALSE(s.modeCounterPanel->isVisible());
        EXPECT_FALSE(s.objectiveHealthBar->isVisible());
        EXPECT_FLOAT_EQ(s.objectiveHealthBar->getX(), 0.0f);
    }
}

TEST_F(BattleScreenClipsTest, TheModeCounterMovesToTheCentreOutsideTheScorePanelModes) {
    struct Case {
        int32_t gameMode;
        float x;
    } cases[] = {{18, 250.0f}, {6, 0.0f}, {20, 190.0f}, {11, 190.0f}};
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        BattleScreen& s = build();
        ASSERT_NE(s.modeCounterPanel, nullptr);
        EXPECT_FLOAT_EQ(s.modeCounterPanel->getX(), c.x) << c.gameMode;
        EXPECT_EQ(s.modeCounterCaption->getText(), battleHudText("TID_HUD_MODE_COUNTER"));
    }
}

TEST_F(BattleScreenClipsTest, TheRewardHolderStaysOnlyForAPlayerUnderTheRewardRule) {
    struct Case {
        bool rule;
        int32_t viewerKind;
        bool kept;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}, {true, 2, false}};
    for (const Case& c : cases) {
        state->activeModifiers.clear();
        if (c.rule) {
            state->activeModifiers = {BattleScreen::kRewardModifier};
        }
        state->viewerKind = c.viewerKind;
        BattleScreen& s = build();
        EXPECT_EQ(s.findAnchoredClip(String("reward_holder")) != nullptr, c.kept) << c.rule << " " << c.viewerKind;
        EXPECT_EQ(s.rewardCounterPanel != nullptr, c.kept);
    }
    state->viewerKind = 0;
    state->activeModifiers.clear();
}

TEST_F(BattleScreenClipsTest, GuidedAndTrainingBattlesLetTheTeamPanelsAndTheRewardHolderGo) {
    for (int32_t battleType : {5, 8}) {
        state->battleType = battleType;
        state->activeModifiers = {BattleScreen::kRewardModifier};
        BattleScreen& s = build();
        EXPECT_EQ(s.findAnchoredClip(String("left_team_panel")), nullptr) << battleType;
        EXPECT_EQ(s.findAnchoredClip(String("right_team_panel")), nullptr) << battleType;
        EXPECT_EQ(s.findAnchoredClip(String("reward_holder")), nullptr) << battleType;
        EXPECT_EQ(s.teamPanelClips[0], nullptr);
        EXPECT_EQ(s.killBannerClips[1], nullptr);
        EXPECT_EQ(s.rewardCounterPanel, nullptr);
        EXPECT_FALSE(s.scoreMessagePanel->isVisible());
        // The frame runs with no panels and no banners to write.
        s.introDone = true;
        s.updateLayoutClips(*state, 0.05f);
    }
    state->battleType = 0;
    BattleScreen& normal = build();
    EXPECT_NE(normal.teamPanelClips[0], nullptr);
    EXPECT_NE(normal.rewardCounterPanel, nullptr);
}

TEST_F(BattleScreenClipsTest, TheFrameWritesTheHudsBarsCounterAndWaveIntoTheirClips) {
    state->gameMode = 11;
    BattleScreen& s = build();
    s.introDone = true;
    s.hud.teamBars[0] = {true, true, 40, 7, String("40%"), 1.03f, 0.5f, 0.0f, false, String(), 0xffffffffu, 0.0f};
    s.hud.teamBars[1] = {true, false, 90, 17, String("90%"), 1.0f, 0.0f, 0.0f, false, String(), 0xffffffffu, 0.0f};
    s.hud.objectiveHealthBar.shown = true;
    s.hud.objectiveHealthBar.fillFrame = 99; // past the clip's last frame: held at it
    s.hud.objectiveHealthBar.titleColour = 0x99dd3333u;
    s.hud.modeCounterPanelShown = true;
    s.hud.modeCounterText = String("3");
    s.hud.modeCounterFrame = 1;
    s.hud.waveCountdownPanel = {true, String("Next wave"), String("0:12"), 0.0f, 25.0f};
    s.updateLayoutClips(*state, 0.05f);

    MovieClip* own = s.teamBars[0];
    ASSERT_TRUE(own->isVisible());
    EXPECT_TRUE(own->findMovieClip("local_fill")->isVisible());
    EXPECT_FALSE(own->findMovieClip("other_fill")->isVisible());
    EXPECT_EQ(own->findMovieClip("local_fill")->getCurrentFrame(), 7);
    EXPECT_EQ(own->findTextField("text")->getText(), String("40%"));
    EXPECT_FLOAT_EQ(own->getMatrix().a, 1.03f);
    EXPECT_EQ(own->getColorTransform().addRed, 127);
    MovieClip* other = s.teamBars[1];
    EXPECT_FALSE(other->findMovieClip("local_fill")->isVisible());
    EXPECT_EQ(other->findMovieClip("other_fill")->getCurrentFrame(), 17);
    ASSERT_TRUE(s.objectiveHealthBar->isVisible());
    MovieClip* fill = s.objectiveHealthBar->findMovieClip("local_fill");
    EXPECT_EQ(fill->getCurrentFrame(), fill->getFrameCount() - 1);
    EXPECT_EQ(s.objectiveHealthBar->findTextField("text")->getText(), battleHudText("TID_HUD_OBJECTIVE_HEALTH"));
    ASSERT_TRUE(s.modeCounterPanel->isVisible());
    EXPECT_EQ(s.modeCounterPanel->getCurrentFrame(), 1);
    EXPECT_EQ(s.modeCounterText->getText(), String("3"));
    MovieClip* wave = s.modeTextPanels.waveCountdown;
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(wave->isVisible());
    EXPECT_FLOAT_EQ(wave->getY(), 25.0f);
    EXPECT_EQ(wave->findTextField("text")->getText(), String("Next wave 0:12"));

    // The HUD lets them go: the clips hide with it.
    s.hud.teamBars[1].shown = false;
    s.hud.modeCounterPanelShown = false;
    s.hud.waveCountdownPanel.shown = false;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(s.modeCounterPanel->isVisible());
    EXPECT_FALSE(wave->isVisible());
    EXPECT_TRUE(own->isVisible());
}

TEST_F(BattleScreenClipsTest, SideBarsMoveTheBarsAndKillBannersOnce) {
    state->gameMode = 1;
    BattleScreen& s = build();
    const float left = s.teamBars[0]->getX(), right = s.teamBars[1]->getX();
    const float teamBanner = s.killBannerX[0], ownBanner = s.killBannerX[1];
    s.shiftModePanelsForSideBars(); // no side bars: nothing moves
    EXPECT_FLOAT_EQ(s.teamBars[0]->getX(), left);
    s.layoutWidth = 1224.0f; // a side margin of 100
    s.leftSideBar = layout->instantiateExport(String("battle_filler_bar"));
    s.rightSideBar = layout->instantiateExport(String("battle_filler_bar"));
    s.shiftModePanelsForSideBars();
    s.shiftModePanelsForSideBars();
    EXPECT_FLOAT_EQ(s.teamBars[0]->getX(), left + 100.0f);
    EXPECT_FLOAT_EQ(s.teamBars[1]->getX(), right - 100.0f);
    EXPECT_FLOAT_EQ(s.killBannerX[0], teamBanner + 100.0f);
    EXPECT_FLOAT_EQ(s.killBannerX[1], ownBanner - 100.0f);
}

TEST_F(BattleScreenClipsTest, TheTargetPanelServesTheModesNextEventCounterOrRank) {
    for (int32_t gameMode : {18, 13, 14, 15}) {
        state->gameMode = gameMode;
        BattleScreen& s = build();
        MovieClip* target = s.findAnchoredClip(String("target_panel"));
        ASSERT_NE(target, nullptr) << gameMode;
        const BattleScreen::ModeTextPanels& p = s.modeTextPanels;
        EXPECT_EQ(p.nextEvent == target, gameMode == 18) << gameMode;
        EXPECT_EQ(p.mode13Counter == target, gameMode == 13) << gameMode;
        EXPECT_EQ(p.rankPanel == target, gameMode == 14 || gameMode == 15) << gameMode;
        EXPECT_EQ(p.rankText != nullptr, gameMode == 14 || gameMode == 15) << gameMode;
    }
    // Mode 13's counter is written in its own colour beside its caption.
    state->gameMode = 13;
    BattleScreen& counter = build();
    const TextField* count = counter.modeTextPanels.mode13Counter->findTextField("text");
    EXPECT_NEAR(count->getTextColour()[0], 0x88 / 255.0f, 1e-4f);
    EXPECT_NEAR(count->getTextColour()[2], 1.0f, 1e-4f);
    EXPECT_EQ(counter.modeTextPanels.mode13Counter->findTextField("text_2")->getText(),
              battleHudText("TID_HUD_MODE13_CAPTION"));
    // Mode 18's next event follows the HUD's label and time.
    state->gameMode = 18;
    BattleScreen& s = build();
    s.introDone = true;
    s.hud.nextEventPanel = {true, String("The arena closes"), String("1:40")};
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_TRUE(s.modeTextPanels.nextEvent->isVisible());
    EXPECT_EQ(s.modeTextPanels.nextEvent->findTextField("text")->getText(), String("The arena closes 1:40"));
}

TEST_F(BattleScreenClipsTest, TheBottomButtonsSitByTheBattleKindAndAnswerTouches) {
    // The layout's two bottom clips are 120 wide, 140 apart: a spacing of 260 on a 1024 x 576 screen.
    // The exit button shows from the start for a watcher and for a player the state lets leave; once the
    // intro is done a frame keeps it for those and shows it in training battles.
    struct Case {
        int32_t viewerKind, battleType;
        bool leaveAllowed;
        float exitX;
        bool editShown, nextShown, exitShown, exitShownAfterIntro;
    } cases[] = {{0, 0, false, 512.0f, false, false, false, false}, {1, 0, false, 65.0f, false, true, true, true},
                 {2, 0, false, 65.0f, false, true, true, true},     {0, 8, false, 582.0f, true, false, false, true},
                 {0, 0, true, 512.0f, false, false, true, true}};
    for (const Case& c : cases) {
        state->viewerKind = c.viewerKind;
        state->battleType = c.battleType;
        state->leaveAllowed = c.leaveAllowed;
        BattleScreen& s = build();
        state->leaveAllowed = false;
        // Every battle has the account button; the editing panel's buttons stay the panel's own clips; a
        // replay adds its four seek buttons; outside training this mode-0 battle holds its two duel panels
        // in buttons.
        ASSERT_EQ(state->gameMode, 0);
        ASSERT_EQ(s.taggedParts.size(), c.battleType == 8 ? 4u : c.viewerKind == 2 ? 10u : 6u);
        BattleScreen::ScreenButton* exit = s.screenButton(BattleScreen::kExitButton);
        BattleScreen::ScreenButton* edit = s.screenButton(BattleScreen::kEditLayoutButton);
        ASSERT_NE(exit, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_FLOAT_EQ(exit->sprite->getX(), c.exitX) << c.viewerKind << " " << c.battleType;
        EXPECT_FLOAT_EQ(exit->sprite->getY(), 576.0f - 16.0f);
        EXPECT_FLOAT_EQ(edit->sprite->getX(), 442.0f);
        EXPECT_EQ(edit->sprite->isVisible(), c.editShown) << c.viewerKind << " " << c.battleType;
        EXPECT_EQ(exit->sprite->isVisible(), c.exitShown) << c.viewerKind << " " << c.battleType;
        state->leaveAllowed = c.leaveAllowed;
        s.introDone = true;
        s.updateTopButtons(*state);
        s.updateBottomButtons();
        state->leaveAllowed = false;
        EXPECT_EQ(exit->sprite->isVisible(), c.exitShownAfterIntro) << c.viewerKind << " " << c.battleType;
        ASSERT_NE(s.nextPlayerButton, nullptr);
        EXPECT_FLOAT_EQ(s.nextPlayerButton->getX(), 1024.0f - 180.0f + 10.0f);
        EXPECT_EQ(s.nextPlayerButton->isVisible(), c.nextShown) << c.viewerKind;
        // The clips left their parts for the buttons.
        EXPECT_EQ(s.findAnchoredClip(String("exit_button")), nullptr);
        EXPECT_EQ(s.spectateNameLabel->getParent(), s.nextPlayerButton);
    }

    // A watcher's touch on the next-player button answers its tag; the hidden exit answers nothing until
    // leaving is allowed, and a list watch in its joining state hides both.
    state->viewerKind = 1;
    state->battleType = 0;
    BattleScreen& watcher = build();
    const float nextX = watcher.nextPlayerButton->getX() + 20.0f, nextY = 576.0f - 20.0f;
    watcher.exitButtonVisible = false; // as after a leave press, while its cool-down runs
    watcher.nextPlayerButtonVisible = true;
    watcher.updateBottomButtons();
    EXPECT_EQ(watcher.buttonAt(nextX, nextY), BattleScreen::kNextWatchedButton);
    EXPECT_EQ(watcher.buttonAt(nextX, 100.0f), 0);
    EXPECT_EQ(watcher.buttonAt(65.0f, nextY), 0);
    watcher.exitButtonVisible = true;
    watcher.updateBottomButtons();
    EXPECT_EQ(watcher.buttonAt(65.0f, nextY), BattleScreen::kExitButton);
    ListUpdateState& watch = ListUpdateState::instance();
    watch.active = true;
    watch.mode = 3;
    watcher.updateBottomButtons();
    EXPECT_EQ(watcher.buttonAt(65.0f, nextY), 0);
    EXPECT_EQ(watcher.buttonAt(nextX, nextY), 0);
    watch.reset();
    watcher.updateBottomButtons();
    EXPECT_EQ(watcher.buttonAt(nextX, nextY), BattleScreen::kNextWatchedButton);
}

TEST_F(BattleScreenClipsTest, APlayerFromARoomMayLeaveAsTheRoomAllows) {
    // Without the room flag or the home's context nobody may leave; with them a room of fewer than two
    // members lets the player go; a fuller room only when it is of game mode 24 (table 48's duel rounds,
    // row 6; duel is row 0) and exactly one member that does not lead it has its second value set.
    using Values = std::vector<int32_t>;
    struct Member {
        bool leader;
        Values values;
    };
    struct Case {
        bool roomFlag, context, room;
        int modeRow;
        std::vector<Member> members;
        bool allowed;
    } cases[] = {
        {false, true, true, 6, {}, false},
        {true, false, false, 6, {}, false},
        {true, true, false, 6, {}, true},
        {true, true, true, 0, {{true, {0, 1}}}, true},
        {true, true, true, 0, {{true, {0, 0}}, {false, {0, 1}}}, false},
        {true, true, true, 6, {{true, {0, 0}}, {false, {0, 1}}}, true},
        {true, true, true, 6, {{true, {0, 1}}, {false, {0, 0}}}, false},
        {true, true, true, 6, {{true, {0, 0}}, {false, {0, 1}}, {false, {1, 1}}}, false},
        {true, true, true, 6, {{true, {0, 0}}, {false, {5}}}, false},
    };
    for (const Case& c : cases) {
        HomeUiContext::deleteInstance();
        if (c.context) {
            HomeUiContext& context = HomeUiContext::getInstance();
            if (c.room) {
                auto room = std::make_unique<TeamRoom>();
                room->modeRow = DataTables::getRow(48, c.modeRow);
                for (const Member& m : c.members) {
                    TeamRoom::Member member;
                    member.isLeader = m.leader;
                    member.values = m.values;
                    room->members.push_back(member);
                }
                context.teamRoom = std::move(room);
            }
        }
        state->roomFlag = c.roomFlag;
        state->viewerKind = 0;
        state->battleType = 0;
        EXPECT_EQ(exitButtonAllowed(*state), c.allowed) << c.roomFlag << c.context << c.room << c.members.size();
        // The player's exit button shows from the start when the room allows it.
        BattleScreen& s = build();
        BattleScreen::ScreenButton* exit = s.screenButton(BattleScreen::kExitButton);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->sprite->isVisible(), c.allowed);
    }
    HomeUiContext::deleteInstance();
    state->roomFlag = false;
}

TEST_F(BattleScreenClipsTest, LeavingAWatchedBattleResumesARunningListWatchOrEndsIt) {
    // A watch that runs in a mode other than 0 takes up after the battle (it asks for the next entry and
    // the player is not sent home); otherwise it ends with its count. Either way the watcher's leave is
    // the battle's one message: the player's leave (14101/14109) is never sent after it.
    struct Case {
        bool active;
        int32_t mode;
        bool toHome, resumed, activeAfter;
        int32_t joinsAfter;
    } cases[] = {{false, -1, true, false, false, 0},
                 {true, 0, true, false, false, 0},
                 {true, 2, false, true, true, 4},
                 {true, 3, false, true, true, 4}};
    state->viewerKind = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << ", mode " << c.mode);
        ListUpdateState& watch = ListUpdateState::instance();
        watch.reset();
        watch.active = c.active;
        watch.mode = c.mode;
        watch.joinsSent = 4;
        const int32_t leftBefore = watch.battlesLeft;
        manager->leaveSent = false; // each case leaves the same battle anew
        mode.leaveSent = false;
        state->battleOutcome = -1;
        BattleScreen& s = build();
        s.onButtonPressed(BattleScreen::kExitButton);
        EXPECT_EQ(state->battleOutcome, 1);
        EXPECT_TRUE(s.resultWaitDone);
        EXPECT_TRUE(manager->leaveSent);
        EXPECT_TRUE(mode.leaveSent) << "the mode's own leave message stays unsent";
        EXPECT_TRUE(manager->hideView);
        EXPECT_EQ(manager->watchedLeaveToHome, c.toHome);
        EXPECT_EQ(watch.resumeAfterBattle, c.resumed);
        EXPECT_EQ(watch.battlesLeft - leftBefore, c.resumed ? 1 : 0);
        EXPECT_EQ(watch.active, c.activeAfter);
        EXPECT_EQ(watch.joinsSent, c.joinsAfter);
        EXPECT_EQ(s.leavesSent, 1);
        s.onButtonPressed(BattleScreen::kExitButton); // a second press sends nothing more
        EXPECT_EQ(s.leavesSent, 1);
        EXPECT_EQ(watch.battlesLeft - leftBefore, c.resumed ? 1 : 0);
        watch.reset();
    }
}

TEST_F(BattleScreenClipsTest, TheExitLabelCountsTheJoinsOfARunningListWatch) {
    MemoryTexts texts;
    texts.texts = {{"TID_HUD_EXIT_BUTTON", String("Leave")}, {"TID_HUD_EXIT_WATCH_BUTTON", String("Leave (<N>)")}};
    ListUpdateState& watch = ListUpdateState::instance();
    watch.reset();
    BattleScreen& plain = build();
    EXPECT_EQ(plain.exitLabelText, String("Leave"));
    watch.active = true;
    watch.mode = 2;
    watch.joinsSent = 4;
    BattleScreen& s = build();
    EXPECT_EQ(s.exitLabelText, String("Leave (4)"));
    const BattleScreen::ScreenButton* exit = s.screenButton(BattleScreen::kExitButton);
    ASSERT_NE(exit, nullptr);
    const auto* clip = dynamic_cast<const MovieClip*>(exit->clip.get());
    ASSERT_NE(clip, nullptr);
    const TextField* label = const_cast<MovieClip*>(clip)->findTextField("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), s.exitLabelText) << "the button shows it";
    watch.reset();
}

TEST_F(BattleScreenClipsTest, APlayerOutOfARoundOfModeTwentyWatchesThroughTheNextPlayerButton) {
    BattlePlayerEntry* own = state->players.empty() ? nullptr : state->players[0].get();
    ASSERT_NE(own, nullptr);
    state->localPlayerIndex = own->index;
    struct Case {
        int32_t mode, viewerKind;
        bool alive, roundFlag, listJoining, shown;
    } cases[] = {{20, 0, false, false, false, true}, {20, 0, true, false, false, false},
                 {20, 0, false, true, false, false}, {11, 0, false, false, false, false},
                 {11, 1, true, false, false, true},  {20, 0, false, false, true, false},
                 {11, 2, true, false, true, false}};
    for (const Case& c : cases) {
        state->gameMode = c.mode;
        state->viewerKind = c.viewerKind;
        own->alive = c.alive;
        state->modePhaseActive = c.roundFlag;
        ListUpdateState& watch = ListUpdateState::instance();
        watch.active = c.listJoining;
        watch.mode = c.listJoining ? 3 : 0;
        BattleScreen& s = build();
        ASSERT_NE(s.nextPlayerButton, nullptr);
        EXPECT_EQ(s.spectatingTest(*state), c.shown) << c.mode << " " << c.viewerKind << " alive " << c.alive;
        s.updateTopButtons(*state);
        EXPECT_EQ(s.nextPlayerButtonVisible, c.shown);
        watch.reset();
    }
    // A faded-out button is no way to watch.
    state->gameMode = 20;
    state->viewerKind = 0;
    own->alive = false;
    state->modePhaseActive = false;
    BattleScreen& s = build();
    s.nextPlayerButton->setAlpha(0.0f);
    EXPECT_FALSE(s.spectatingTest(*state));
    own->alive = true;
}

TEST_F(BattleScreenClipsTest, TheSuperKnobsLocalMarkerFollowsTheOwnEntrysStar) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& shown = *manager->battleScreen;
    ASSERT_TRUE(shown.controlsBuilt());
    ASSERT_NE(shown.localMarker, nullptr);
    BattlePlayerEntry* own = const_cast<BattlePlayerEntry*>(state->player(state->getLocalPlayerIndex()));
    ASSERT_NE(own, nullptr);
    for (bool flagged : {true, false, true}) {
        own->flagged = flagged;
        shown.update(0.05f);
        EXPECT_EQ(shown.localMarker->isVisible(), flagged);
    }
    own->flagged = false;
}

TEST_F(BattleScreenClipsTest, TheEditingPanelShowsWhileTheLayoutIsEditedAndItsButtonsAnswerThen) {
    // Only a training battle the player takes part in makes the panel.
    struct Case {
        int32_t viewerKind, battleType;
        bool panel;
    } cases[] = {{0, 8, true}, {1, 8, false}, {0, 0, false}, {0, 5, false}};
    for (const Case& c : cases) {
        state->viewerKind = c.viewerKind;
        state->battleType = c.battleType;
        BattleScreen& s = build();
        s.buildLayoutEditPanel(); // made with the controls
        EXPECT_EQ(s.layoutEditPanel != nullptr, c.panel) << c.viewerKind << " " << c.battleType;
        EXPECT_EQ(s.mirrorButton != nullptr, c.panel);
    }
    state->viewerKind = 0;
    state->battleType = 8;
    BattleScreen& s = build();
    s.buildLayoutEditPanel();
    ASSERT_NE(s.layoutEditPanel, nullptr);
    ASSERT_NE(s.mirrorButton, nullptr);
    ASSERT_NE(s.finishEditButton, nullptr);
    ASSERT_NE(s.resetLayoutButton, nullptr);
    EXPECT_EQ(s.layoutEditPanel->getParent(), &s.layer);
    const auto centre = [&s](MovieClip* button, float& x, float& y) {
        const QuadRect box = button->getBoundsIn(s.layoutEditPanel.get());
        x = s.layoutEditPanel->getX() + (box.left + box.right) * 0.5f;
        y = s.layoutEditPanel->getY() + (box.top + box.bottom) * 0.5f;
    };
    float mx = 0.0f, my = 0.0f, dx = 0.0f, dy = 0.0f;
    centre(s.mirrorButton, mx, my);
    centre(s.finishEditButton, dx, dy);
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(s.layoutEditPanel->isVisible());
    EXPECT_NE(s.buttonAt(mx, my), BattleScreen::kMirrorButton) << "a hidden panel answers nothing";

    s.setLayoutEditing(true);
    s.updateEditMarks(0.05f, false);
    EXPECT_TRUE(s.layoutEditPanel->isVisible());
    ASSERT_NE(s.editTitleText, nullptr);
    EXPECT_EQ(s.editTitleText->getText(), localizedTextOr("TID_LAYOUT_EDIT_CHOOSE", "Touch a control to move it"));
    EXPECT_EQ(s.buttonAt(mx, my), BattleScreen::kMirrorButton);
    EXPECT_EQ(s.buttonAt(dx, dy), BattleScreen::kFinishEditingButton);

    s.onButtonPressed(BattleScreen::kMirrorButton);
    EXPECT_TRUE(s.controlLayout.mirrored);
    s.onButtonPressed(BattleScreen::kFinishEditingButton);
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(s.isLayoutEditing());
    EXPECT_FALSE(s.layoutEditPanel->isVisible());
    EXPECT_NE(s.buttonAt(dx, dy), BattleScreen::kFinishEditingButton);
}

TEST_F(BattleScreenClipsTest, TheEditingPanelsButtonsLieOnScreenAndAnswerWhereTheyAreDrawn) {
    // The panel stands at the bottom centre of the usable screen; its finish and reset buttons and its
    // title are drawn inside the screen on every shape of it, and a press at a button's face answers it.
    state->viewerKind = 0;
    state->battleType = 8;
    struct Case {
        float width, height;
    } cases[] = {{1024.0f, 576.0f}, {1024.0f, 768.0f}, {1280.0f, 576.0f}};
    for (const Case& c : cases) {
        BattleScreen& s = build();
        s.usableWidth = c.width;
        s.usableHeight = c.height;
        s.buildLayoutEditPanel();
        ASSERT_NE(s.layoutEditPanel, nullptr);
        EXPECT_FLOAT_EQ(s.layoutEditPanel->getX(), c.width * 0.5f);
        EXPECT_FLOAT_EQ(s.layoutEditPanel->getY(), c.height);
        s.setLayoutEditing(true);
        const struct {
            DisplayObject* part;
            int32_t tag;
        } parts[] = {{s.finishEditButton, BattleScreen::kFinishEditingButton},
                     {s.resetLayoutButton, BattleScreen::kResetLayoutButton},
                     {s.editTitleText, 0}};
        for (const auto& p : parts) {
            ASSERT_NE(p.part, nullptr);
            const QuadRect box = p.part->getBoundsIn(s.layoutEditPanel.get());
            const float left = s.layoutEditPanel->getX() + box.left, right = s.layoutEditPanel->getX() + box.right;
            const float top = s.layoutEditPanel->getY() + box.top, bottom = s.layoutEditPanel->getY() + box.bottom;
            EXPECT_GE(left, 0.0f) << c.width << "x" << c.height << " " << p.tag;
            EXPECT_LE(right, c.width) << c.width << "x" << c.height << " " << p.tag;
            EXPECT_GE(top, 0.0f) << c.width << "x" << c.height << " " << p.tag;
            EXPECT_LE(bottom, c.height) << c.width << "x" << c.height << " " << p.tag;
            if (p.tag != 0) {
                EXPECT_EQ(s.buttonAt((left + right) * 0.5f, (top + bottom) * 0.5f), p.tag) << c.width << "x" << c.height;
            }
        }
    }
}

TEST_F(BattleScreenClipsTest, TheSizeSliderReachesTheLargestControlScale) {
    // The slider runs from int(min x 100) to max x 100, above 100 where the controls may grow.
    state->viewerKind = 0;
    state->battleType = 8;
    struct Case {
        float minScale, maxScale;
        int32_t low, high;
    } cases[] = {{0.8f, 1.3f, 80, 130}, {0.5f, 1.0f, 50, 100}, {0.9f, 0.7f, 90, 90}};
    for (const Case& c : cases) {
        BattleScreen& s = build();
        s.sizes.minControlScale = c.minScale;
        s.sizes.maxControlScale = c.maxScale;
        s.buildLayoutEditPanel();
        ASSERT_NE(s.layoutScaleSlider, nullptr);
        s.layoutScaleSlider->setValue(1000);
        EXPECT_EQ(s.layoutScaleSlider->getValue(), c.high) << c.maxScale;
        s.layoutScaleSlider->setValue(0);
        EXPECT_EQ(s.layoutScaleSlider->getValue(), c.low) << c.minScale;
    }
}

TEST_F(BattleScreenClipsTest, AGuidedBattleOffersTheAccountWindowWhileTheServiceAllowsIt) {
    // A window the service refuses keeps the button hidden.
    class RefusingAccounts : public QLIDManager {
    public:
        String gameAccountToken() override { return String(); }
        bool isWindowAllowed() override { return false; }
    };
    LocalQLIDManager allowing;
    allowing.enabled = true;
    RefusingAccounts refusing;
    refusing.enabled = true;
    struct Case {
        int32_t battleType;
        QLIDManager* service;
        bool shown;
    } cases[] = {{5, &allowing, true}, {5, &refusing, false}, {5, nullptr, false}, {0, &allowing, false}};
    for (const Case& c : cases) {
        setQLIDManager(c.service);
        state->battleType = c.battleType;
        BattleScreen& s = build();
        ASSERT_NE(s.accountPanel, nullptr);
        ASSERT_NE(s.accountButton, nullptr);
        s.updateBottomButtons();
        EXPECT_EQ(s.accountPanel->isVisible(), c.shown) << c.battleType;
        EXPECT_EQ(s.accountButton->isVisible(), c.shown) << c.battleType;
        const QuadRect box = s.accountButton->getBounds();
        const float x = (box.left + box.right) * 0.5f, y = (box.top + box.bottom) * 0.5f;
        EXPECT_EQ(s.buttonAt(x, y), c.shown ? BattleScreen::kAccountButton : 0);
        // The button keeps the place its clip had in the bottom-right part.
        EXPECT_LT(s.accountButton->getY(), 576.0f);
        EXPECT_GT(s.accountButton->getX(), 512.0f);
    }
    setQLIDManager(&allowing);
    state->battleType = 5;
    BattleScreen& s = build();
    s.onButtonPressed(BattleScreen::kAccountButton);
    EXPECT_EQ(allowing.windowOpens(), 1);
    EXPECT_EQ(s.accountWindowsOpened, 1);
    setQLIDManager(&refusing);
    s.onButtonPressed(BattleScreen::kAccountButton);
    EXPECT_EQ(refusing.windowOpens(), 0) << "a refused window is not opened";
    setQLIDManager(nullptr);
    s.onButtonPressed(BattleScreen::kAccountButton);
    EXPECT_EQ(s.accountWindowsOpened, 1);
}

TEST_F(BattleScreenClipsTest, PointingModesMakeTheirPointerClipsAndTheFrameTurnsThemToTheTarget) {
    struct Case {
        int32_t gameMode;
        bool first, second;
    } cases[] = {{9, true, false}, {16, true, true}, {29, true, true}, {8, true, false}, {1, false, false},
                 {11, false, false}};
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        BattleScreen& s = build();
        EXPECT_EQ(s.objectivePointerClips[0] != nullptr, c.first) << c.gameMode;
        EXPECT_EQ(s.objectivePointerClips[1] != nullptr, c.second) << c.gameMode;
        for (const auto& clip : s.objectivePointerClips) {
            if (clip != nullptr) {
                EXPECT_EQ(clip->getAlpha(), 0.0f) << c.gameMode;
                EXPECT_EQ(clip->getParent(), &s.layer);
            }
        }
    }
    state->gameMode = 9;
    BattleScreen& s = build();
    s.introDone = true;
    ObjectivePointer& pointer = s.objectivePointers[0];
    pointer.alpha = 1.0f;
    pointer.angle = 90;
    pointer.x = 100.0f;
    pointer.y = 50.0f;
    pointer.frame = 7; // past the clip's frames: held at its last
    s.updateLayoutClips(*state, 0.05f);
    MovieClip& clip = *s.objectivePointerClips[0];
    EXPECT_FLOAT_EQ(clip.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(clip.getMatrix().tx, 100.0f);
    EXPECT_FLOAT_EQ(clip.getMatrix().ty, 50.0f);
    EXPECT_NEAR(clip.getMatrix().a, 0.0f, 1e-5f);
    EXPECT_NEAR(clip.getMatrix().b, 1.0f, 1e-5f);
    EXPECT_EQ(clip.getCurrentFrame(), clip.getFrameCount() - 1);
    // Faded out it keeps its place.
    pointer.alpha = 0.0f;
    pointer.x = 400.0f;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_EQ(clip.getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(clip.getMatrix().tx, 100.0f);
}

TEST_F(BattleScreenClipsTest, TheCarrierClipShowsWhileTheOwnCharacterCarriesTheModeItem) {
    BattleScreen& s = build();
    ASSERT_NE(s.alertClip, nullptr);
    ASSERT_NE(s.chargeGaugeFull, nullptr);
    ClientCharacterObject* own = state->getLocalCharacter();
    float time = 0.0f;
    for (int frame = 0; frame < 20 && own == nullptr; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
        own = state->getLocalCharacter();
    }
    ASSERT_NE(own, nullptr);
    const int32_t shownMode = state->gameMode;
    struct Step {
        const char* what;
        int32_t gameMode;
        int32_t carried;
        bool fullGaugeShown;
        bool shown;
        int32_t starts;
    } steps[] = {
        {"not carrying", 5, 0, false, false, 0},
        {"the item picked up: played from its first frame", 5, 1, false, true, 1},
        {"still carrying: not restarted", 16, 2, false, true, 1},
        {"the full charge gauge covers it", 22, 1, true, false, 1},
        {"the gauge gone: played again", 23, 1, false, true, 2},
        {"dropped", 23, 0, false, false, 2},
        {"a mode without end music leaves it as it was", 1, 1, false, false, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        state->gameMode = step.gameMode;
        own->carriedCount = step.carried;
        s.chargeGaugeFull->setVisible(step.fullGaugeShown);
        s.updateStatusAndMusic(*state, 0.05f);
        EXPECT_EQ(s.alertClip->isVisible(), step.shown);
        EXPECT_EQ(s.carrierClipStarts, step.starts);
    }
    own->carriedCount = 0;
    state->gameMode = shownMode;
}

TEST_F(BattleScreenClipsTest, ALoadedLayoutFileIsNeverTakenForATexture) {
    // The battle lets go of the textures its load batch made by asking each of its paths for one; the
    // layout files are among those paths and must answer none.
    for (const char* file : {BattleScreen::kLayoutFile, BattleScreen::kWarningFile, "ui/main.qc"}) {
        if (!ResourceRegistry::instance().hasFile(file)) continue;
        EXPECT_EQ(batchLoadedTexture(file), nullptr) << file;
    }
    EXPECT_NE(findClipFile(BattleScreen::kLayoutFile), nullptr);
}

TEST_F(BattleScreenClipsTest, WithoutTheLayoutFileTheScreenStaysHeadless) {
    BattleScreen bare(*manager);
    EXPECT_FALSE(bare.buildLayout(nullptr, nullptr));
    EXPECT_FALSE(bare.layoutBuilt());
    EXPECT_EQ(bare.findAnchoredClip(String("timer_panel")), nullptr);
    bare.updateLayoutClips(*state, 0.05f); // nothing to write
    bare.createChargeGauge();
    EXPECT_EQ(bare.chargeGauge, nullptr);
    EXPECT_EQ(bare.describeLayout(), String("not built"));
}

// The intro clip: a portrait and a name for every listed player, the notes and their count, the mode's
// title (the reward rule's own title), and one icon per modifier 78 apart around the strip's x, none for a
// modifier without an icon; the panel goes when the intro ends, the icons stay the screen's.
// A text table of one language holding the intro's count and the reward rule's title.
struct IntroTextTable : ITextTable {
    String count{"<N> left"}, title{"Reward Rush"};
    int getLoadedCount() const override { return 2; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        return key == "TID_INTRO_NOTE_COUNT"               ? Lookup{&count, 0}
               : key == "TID_INTRO_MODE_TITLE_MODIFIER_15" ? Lookup{&title, 0}
                                                           : Lookup{};
    }
    const String& getUnescapedString(void* text, int) override { return *static_cast<String*>(text); }
};

TEST_F(BattleScreenClipsTest, TheIntroClipShowsThePlayersTheModeAndTheModifiers) {
    IntroTextTable texts;
    ITextTable* const installed = getTextTable();
    const int language = getCurrentLanguageIndex();
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    state->activeModifiers = {3, 15, 7};
    state->introNotesShown = true;
    state->introNoteCount = 2;
    BattleScreen& shown = build();
    ASSERT_NE(shown.introClip, nullptr);
    MovieClip& panel = *shown.introClip;
    EXPECT_EQ(shown.introPortraitsPlaced, static_cast<int32_t>(shown.introPanel.slots.size()));
    ASSERT_FALSE(shown.introPanel.slots.empty());
    const char* const lists[] = {"list_a1", "list_a2", "list_a3", "list_b1", "list_b2", "list_b3", "list_b4", "list_b5", "list_b6"};
    for (const IntroSlot& slot : shown.introPanel.slots) {
        const int32_t index = static_cast<int32_t>(slot.list);
        MovieClip* side = panel.findMovieClip(index < 3 ? "side_a" : "side_b");
        ASSERT_NE(side, nullptr);
        MovieClip* list = side->findMovieClip(lists[index]);
        ASSERT_NE(list, nullptr);
        const MovieClip* portrait = list->findMovieClip(introPortraitSlot(slot.slot).c_str());
        ASSERT_NE(portrait, nullptr);
        EXPECT_EQ(portrait->getExportName(), introPortraitExport(slot.characterRow));
        const TextField* name = list->findTextField(introNameSlot(slot.slot).c_str());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getText(), state->player(slot.playerIndex)->name);
    }
    EXPECT_TRUE(panel.findMovieClip("notes")->isVisible());
    EXPECT_TRUE(panel.findMovieClip("count")->isVisible());
    EXPECT_EQ(panel.findMovieClip("count")->findTextField("text")->getText(), String("2 left"));
    EXPECT_EQ(panel.findTextField("title_text")->getText(), String("Reward Rush"));
    EXPECT_FALSE(panel.findTextField("mode_hint_text")->isVisible());
    setTextTable(installed);
    setCurrentLanguageIndex(language);

    const MovieClip* strip = panel.findMovieClip("modifier_strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->getChildByName("strip_back")->isVisible());
    ASSERT_EQ(shown.introExtraClipCount, 3);
    ASSERT_EQ(shown.introExtraClips.size(), 3u);
    EXPECT_EQ(shown.introExtraClips[1], nullptr); // modifier 15 has no icon
    for (size_t i : {size_t{0}, size_t{2}}) {
        ASSERT_NE(shown.introExtraClips[i], nullptr);
        EXPECT_FLOAT_EQ(shown.introExtraClips[i]->getX(), strip->getX() + (i == 0 ? -78.0f : 78.0f));
        EXPECT_FLOAT_EQ(shown.introExtraClips[i]->getY(), 0.0f);
        EXPECT_EQ(shown.introExtraClips[i]->getParent(), strip);
    }

    for (int frame = 0; frame < 200 && shown.introClip != nullptr; ++frame) {
        shown.update(0.05f);
        state->playbackMs += 50;
    }
    EXPECT_EQ(shown.introClip, nullptr);
    EXPECT_EQ(shown.introClipsRemoved, 1);
    EXPECT_TRUE(shown.introExtraClips.empty()) << "the panel goes with its modifier icons";
    EXPECT_TRUE(shown.describeIntroClip().startsWith(String("removed")));
}

// The intro's mode title and description come from the battle's mode row: the row offering the game mode,
// or the one the event row names when that is another (meadow_map names duel, team_battle offers mode 1).
TEST_F(BattleScreenClipsTest, TheIntroTitleAndDescriptionComeFromTheBattlesModeRow) {
    const GameData* entry = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    const Table48Data* duel = findInTable48(String("duel"), nullptr);
    const Table48Data* teamBattle = findTable48ByGameMode(1);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(duel, nullptr);
    ASSERT_NE(teamBattle, nullptr);
    ASSERT_NE(duel->getModeName(), teamBattle->getModeName());
    struct Case {
        const char* what;
        const GameData* eventRow; // set in order: an event row stays once set
        const Table48Data* modeRow;
    } cases[] = {{"the row offering the game mode", nullptr, teamBattle}, {"the event row's mode row", entry, duel}};
    state->activeModifiers.clear();
    state->gameMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->setEventRow(c.eventRow);
        BattleScreen& shown = build();
        ASSERT_NE(shown.introClip, nullptr);
        EXPECT_EQ(shown.introClip->findTextField("title_text")->getText(), c.modeRow->getModeName());
        EXPECT_EQ(shown.introClip->findTextField("description_text")->getText(), c.modeRow->getDescription());
    }
}

// A child to replace gives its place, matrix and colour to the new clip; a missing child is reported and
// no clip is made; an export the file lacks leaves the child where it was.
TEST_F(BattleScreenClipsTest, ReplacingAChildWithAClipTakesItsPlace) {
    std::unique_ptr<MovieClip> list = layout->instantiateExport(String("battle_intro"));
    ASSERT_NE(list, nullptr);
    MovieClip* side = list->findMovieClip("side_a");
    MovieClip* a1 = side != nullptr ? side->findMovieClip("list_a1") : nullptr;
    ASSERT_NE(a1, nullptr);
    DisplayObject* old = a1->getChildByName("PORTRAIT_2"); // names are matched ignoring case
    ASSERT_NE(old, nullptr);
    const float x = old->getX();
    const int index = old->getIndexInParent();
    const String file(BattleScreen::kLayoutFile);
    MovieClip* made = MovieClip::replaceChildWithClip(*a1, String("portrait_2"), file, String("intro_portrait_"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(a1->getChildByName("portrait_2"), made);
    EXPECT_FLOAT_EQ(made->getX(), x);
    EXPECT_EQ(made->getIndexInParent(), index);
    EXPECT_EQ(made->getParent(), a1);

    const int children = a1->getNumChildren();
    EXPECT_EQ(MovieClip::replaceChildWithClip(*a1, String("portrait_9"), file, String("intro_portrait_")), nullptr);
    EXPECT_EQ(a1->getNumChildren(), children);
    DisplayObject* third = a1->getChildByName("portrait_3");
    EXPECT_EQ(MovieClip::replaceChildWithClip(*a1, String("portrait_3"), file, String("no_such_export")), nullptr);
    EXPECT_EQ(a1->getChildByName("portrait_3"), third);
}

// A portrait's export is the prefix and the character row's name from its eleventh character on: a name of
// ten characters or fewer leaves the bare prefix.
TEST_F(BattleScreenClipsTest, APortraitIsNamedFromTheCharacterRowPastItsTenthCharacter) {
    struct Case {
        const char* row;
        const char* exportName;
    } cases[] = {{"archer", "intro_portrait_"}, {"gear_ring_character", "intro_portrait_character"}};
    for (const Case& c : cases) {
        const GameData* row = DataTables::findInTable(String(c.row), 16, nullptr);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(introPortraitExport(row), String(c.exportName)) << c.row;
    }
    EXPECT_EQ(introPortraitExport(nullptr), String("intro_portrait_"));
}

// The drawn emote controls: the toggle's icon full, each emote button's icon at its emote's frame; the
// mute choice moves the toggle and the mute button to their muted frame; the editing copy shows at the
// toggle's place only while the layout is edited.
TEST_F(BattleScreenClipsTest, TheEmoteControlsShowTheirIconsAndFollowTheMuteChoice) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& shown = *manager->battleScreen;
    ASSERT_NE(shown.emoteToggleClip, nullptr);
    ASSERT_NE(shown.emoteToggleIcon, nullptr);
    EXPECT_EQ(shown.emoteToggleIcon->getCurrentFrame(), BattleScreen::kEmoteToggleIconFrames - 1);
    EXPECT_EQ(shown.emoteToggleClip->getCurrentFrame(), 0);
    int32_t emoteClips = 0;
    const BattleScreen::PanelButton* mute = nullptr;
    for (const BattleScreen::PanelButton& button : shown.emoteButtons) {
        ASSERT_NE(button.clip, nullptr) << button.tag;
        if (button.emote > 0) {
            ++emoteClips;
            EXPECT_EQ(button.clip->findMovieClip("icon")->getCurrentFrame(), button.emote - 1) << button.tag;
        }
        if (button.tag == BattleScreen::kEmoteMuteButton) {
            mute = &button;
        }
    }
    EXPECT_EQ(emoteClips, 5);
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->clip->getCurrentFrame(), 0);

    shown.onButtonPressed(BattleScreen::kEmoteMuteButton);
    shown.setLayoutEditing(true);
    float time = 0.0f;
    for (int frame = 0; frame < 80; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    EXPECT_EQ(shown.emoteToggleClip->getCurrentFrame(), 1);
    EXPECT_EQ(mute->clip->getCurrentFrame(), 1);
    ASSERT_NE(shown.editGhostEmoteToggle, nullptr);
    EXPECT_TRUE(shown.editGhostEmoteToggle->isVisible());
    EXPECT_FLOAT_EQ(shown.editGhostEmoteToggle->getX(), shown.emoteToggleButton->getX());
    EXPECT_EQ(shown.editGhostEmoteToggle->getCurrentFrame(), 0); // the copy stays unmuted
    shown.setLayoutEditing(false);
    time += 0.05f;
    mode.update(time, 0.05f);
    EXPECT_FALSE(shown.editGhostEmoteToggle->isVisible());
}

// A training battle's editing panel: hidden until the layout is edited; its mirror button answers inside
// its hit area and shows the mirrored flag's frame (reset shows the plain one again); the finish and reset
// buttons sit at 576 - V and answer with their tags; the six editing copies are made hidden.
TEST_F(BattleScreenClipsTest, TheTrainingBattlesEditPanelMirrorsResetsAndFinishes) {
    state->setBattleType(8);
    screen = std::make_unique<BattleScreen>(*manager);
    screen->usableWidth = 1024.0f;
    screen->usableHeight = 640.0f;
    screen->centreX = 512.0f;
    ASSERT_TRUE(screen->buildLayout(layout, warning));
    std::map<std::string, std::string> saved{{"controls.option", "1"}};
    SavedLayoutStore store;
    store.has = [&](const String& name) { return saved.count(name.c_str()) != 0; };
    store.read = [&](const String& name) { return String(saved[name.c_str()].c_str()); };
    store.write = [&](const String& name, const String& value) {
        saved[name.c_str()] = value.c_str();
        return true;
    };
    store.remove = [&](const String& name) { return saved.erase(name.c_str()) != 0; };
    ASSERT_TRUE(screen->buildControls(640, 160, store));
    BattleScreen& s = *screen;
    ASSERT_NE(s.layoutEditPanel, nullptr);
    ASSERT_NE(s.mirrorButton, nullptr);
    ASSERT_NE(s.finishEditButton, nullptr);
    ASSERT_EQ(s.editingCopies.size(), 6u);
    for (const std::unique_ptr<MovieClip>& copy : s.editingCopies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->isVisible());
    }
    EXPECT_FLOAT_EQ(s.finishEditButton->getY(), 576.0f - 640.0f);
    EXPECT_FALSE(s.layoutEditPanel->isVisible());
    auto centreOf = [&](DisplayObject* part, float& x, float& y) {
        const QuadRect box = part->getBoundsIn(s.layoutEditPanel.get());
        x = s.layoutEditPanel->getX() + (box.left + box.right) * 0.5f;
        y = s.layoutEditPanel->getY() + (box.top + box.bottom) * 0.5f;
    };
    float mx = 0.0f, my = 0.0f, fx = 0.0f, fy = 0.0f, rx = 0.0f, ry = 0.0f;
    centreOf(s.mirrorButton->getChildByName("hit_area"), mx, my);
    centreOf(s.finishEditButton, fx, fy);
    centreOf(s.resetLayoutButton, rx, ry);
    EXPECT_EQ(s.editPanelButtonAt(mx, my), 0); // not while the panel is hidden

    s.onButtonPressed(BattleScreen::kEditLayoutButton);
    ASSERT_TRUE(s.layoutEditPanel->isVisible());
    const float moveX = s.controlLayout.at(ControlSlot::kMove).x;
    struct Case {
        float x, y;
        int32_t tag, mirrorFrame;
        bool editing;
    };
    const Case cases[] = {{mx, my, BattleScreen::kMirrorButton, 1, true},
                          {rx, ry, BattleScreen::kResetLayoutButton, 0, true},
                          {mx, my, BattleScreen::kMirrorButton, 1, true},
                          {fx, fy, BattleScreen::kFinishEditingButton, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const int32_t tag = s.buttonAt(c.x, c.y);
        ASSERT_EQ(tag, c.tag);
        s.onButtonPressed(tag);
        EXPECT_EQ(s.mirrorButton->getCurrentFrame(), c.mirrorFrame);
        EXPECT_EQ(s.isLayoutEditing(), c.editing);
        EXPECT_EQ(s.layoutEditPanel->isVisible(), c.editing);
    }
    EXPECT_FLOAT_EQ(s.controlLayout.at(ControlSlot::kMove).x, 1024.0f - moveX); // mirrored once more
    // The size slider runs from the smallest to the largest control scale in percent and tells the editing.
    ASSERT_NE(s.layoutScaleSlider, nullptr);
    EXPECT_EQ(s.layoutScaleSlider->getValue(), static_cast<int32_t>(s.sizes.controlScale * 100.0f));
    s.layoutScaleSlider->setValue(1000);
    EXPECT_EQ(s.layoutScalePercent, static_cast<int32_t>(s.sizes.maxControlScale * 100.0f));
    s.layoutScaleSlider->setValue(0);
    EXPECT_EQ(s.layoutScalePercent, static_cast<int32_t>(s.sizes.minControlScale * 100.0f));
    // The option read from the store shows state 1; a tap clears it (state 2), removes its entry and tells
    // the controls; a second tap sets it again.
    ASSERT_NE(s.layoutSettingsToggle, nullptr);
    EXPECT_EQ(s.layoutSettingsToggle->getCurrentState(), 1);
    EXPECT_EQ(manager->controls.controlOption, 1);
    s.onButtonPressed(BattleScreen::kEditLayoutButton);
    float tx = 0.0f, ty = 0.0f;
    centreOf(s.layoutSettingsToggle, tx, ty);
    for (const auto& [state, option, stored] : {std::tuple{2, 0, ""}, std::tuple{1, 1, "1"}}) {
        ASSERT_EQ(s.buttonAt(tx, ty), BattleScreen::kLayoutSettingsToggle);
        s.onButtonPressed(BattleScreen::kLayoutSettingsToggle);
        EXPECT_EQ(s.layoutSettingsToggle->getCurrentState(), state);
        EXPECT_EQ(manager->controls.controlOption, option);
        const auto entry = saved.find("controls.option");
        EXPECT_EQ(entry == saved.end() ? std::string() : entry->second, stored);
        EXPECT_EQ(entry != saved.end(), option == 1);
    }
}

// The intro panel's frame follows the battle's clock over the intro's 6 s, through the clip's own frames;
// its last frame ends the intro: the panel goes, the controls open and the start sound stops.
TEST_F(BattleScreenClipsTest, TheIntroClipsFrameFollowsTheBattleClockToItsLastFrame) {
    BattleScreen& s = build();
    ASSERT_NE(s.introClip, nullptr);
    const int32_t n = s.introClip->getFrameCount();
    ASSERT_EQ(n, 144); // the sample panel's frames
    manager->controlsEnabled = false;
    struct Case {
        int32_t playbackMs, frame;
    } cases[] = {{0, 0}, {1000, 24}, {3000, 72}, {4500, 108}, {5900, 141}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playbackMs);
        state->playbackMs = c.playbackMs;
        s.update(0.02f);
        ASSERT_NE(s.introClip, nullptr);
        EXPECT_FALSE(s.introDone);
        EXPECT_EQ(s.introClip->getCurrentFrame(), c.frame);
        EXPECT_FALSE(manager->controlsEnabled);
    }
    state->playbackMs = 6000; // the last frame
    s.update(0.02f);
    EXPECT_TRUE(s.introDone);
    EXPECT_EQ(s.introClip, nullptr);
    EXPECT_FLOAT_EQ(s.slideOffset, 0.0f);
    EXPECT_TRUE(manager->controlsEnabled);
    EXPECT_EQ(s.introSoundId, -1);
}

// After the result banner the end rule waits for the result wait, looks again every frame, and acts once:
// the result takes the screen and the battle is no longer open on it.
TEST_F(BattleScreenClipsTest, TheEndRuleWaitsForTheResultWaitAndActsOnce) {
    const int32_t gameMode = state->gameMode;
    state->gameMode = 0; // no result wait of its own
    manager->hideView = false;
    manager->leaveSent = false;
    BattleScreen& s = build();
    s.update(0.05f);
    EXPECT_TRUE(battleViewOpen());
    state->battleOutcome = 0;
    s.onBattleEnded();
    ASSERT_NE(manager->keptMessage(), nullptr);
    s.resultWaitDone = false;
    for (int i = 0; i < 80; ++i) {
        s.update(0.05f);
    }
    EXPECT_GT(s.endTimer, s.endBannerDuration);
    EXPECT_FALSE(s.endRuleDone());
    EXPECT_EQ(s.resultPopup, nullptr);
    EXPECT_FALSE(manager->hideView);
    EXPECT_TRUE(battleViewOpen());
    s.resultWaitDone = true;
    s.update(0.05f);
    EXPECT_TRUE(s.endRuleDone());
    EXPECT_NE(s.resultPopup, nullptr);
    EXPECT_TRUE(manager->hideView);
    EXPECT_FALSE(battleViewOpen());
    s.update(0.05f);
    EXPECT_EQ(s.resultPopupsShown, 1);
    state->gameMode = gameMode;
    state->battleOutcome = -1;
}

// An idle warning asked for plays once through and is hidden at its end; asked again while it plays it is
// not restarted; a dismissal sends a warning in its middle to its exit frames.
TEST_F(BattleScreenClipsTest, TheIdleWarningPlaysOnceAndIsHiddenAtItsEnd) {
    BattleScreen& s = build();
    ASSERT_NE(s.idleWarningClip, nullptr);
    MovieClip& clip = *s.idleWarningClip;
    const int32_t n = clip.getFrameCount();
    ASSERT_GT(n, 20);
    s.showIdleWarning(0.0f);
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_TRUE(clip.isVisible());
    EXPECT_FALSE(s.idleWarningPending);
    EXPECT_EQ(s.idleWarningsPlayed, 1);
    s.showIdleWarning(0.0f);
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_EQ(s.idleWarningsPlayed, 1);
    EXPECT_TRUE(s.idleWarningPending);
    clip.gotoAndStop(5);
    s.dismissIdleWarning();
    EXPECT_FALSE(s.idleWarningPending);
    EXPECT_EQ(clip.getCurrentFrame(), n - 19);
    clip.gotoAndStop(n - 10);
    s.dismissIdleWarning(); // already in its exit: left alone
    EXPECT_EQ(clip.getCurrentFrame(), n - 10);
    clip.gotoAndStop(n - 1);
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(clip.isVisible());
}

// The spectate label's view line tells a spectator whether the camera follows the battle or is theirs to
// move; a player who is not spectating gets none.
TEST_F(BattleScreenClipsTest, TheSpectateLabelsViewLineFollowsTheCameraChoice) {
    BattleScreen& s = build();
    ASSERT_NE(s.spectateNameLabel, nullptr);
    const TextField* line = s.spectateNameLabel->findTextField("view_text");
    ASSERT_NE(line, nullptr);
    const int32_t viewer = state->viewerKind;
    const bool follow = manager->followCamera;
    struct Case {
        int32_t viewerKind;
        bool follow;
        const char* key;
    } cases[] = {{1, true, BattleScreen::kSpectateFollowingKey},
                 {1, false, BattleScreen::kSpectateFreeCameraKey},
                 {2, true, BattleScreen::kSpectateFollowingKey},
                 {0, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewerKind * 10 + (c.follow ? 1 : 0));
        s.spectateViewKey = nullptr;
        state->viewerKind = c.viewerKind;
        manager->followCamera = c.follow;
        s.updateSpectateViewLine(*state);
        if (c.key == nullptr) {
            EXPECT_EQ(s.spectateViewKey, nullptr);
            continue;
        }
        EXPECT_STREQ(s.spectateViewKey, c.key);
        EXPECT_EQ(line->getText(), localized(String(c.key)));
    }
    state->viewerKind = viewer;
    manager->followCamera = follow;
}

// The spectate label shows the watched player's name in black, nothing for an index past the entries,
// and the fitted "nobody" text in its red when the view follows nobody.
TEST_F(BattleScreenClipsTest, TheSpectateLabelShowsTheWatchedName) {
    BattleScreen& s = build();
    ASSERT_NE(s.spectateNameLabel, nullptr);
    const TextField* label = s.spectateNameLabel->findTextField("text");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(state->player(0), nullptr);
    struct Case {
        int32_t index;
        String shown;
        uint32_t colour;
    } cases[] = {{0, state->player(0)->name, 0xff000000u}, {99, String(), 0xff000000u},
                 {-1, String("Free view"), 0xff2222ffu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        state->watchedPlayerIndex = c.index;
        s.showSpectatedName();
        EXPECT_EQ(s.spectatedName, c.shown);
        EXPECT_EQ(label->getText(), c.shown);
        EXPECT_EQ(s.spectatedColour, c.colour);
    }
}

// The alternative intro is a setting of the settings table: our data ships it off, and the screen follows
// the row's value.
TEST_F(BattleScreenClipsTest, TheAlternativeIntroFollowsItsSetting) {
    DataTable09* settings = DataTable09::getRegistered();
    ASSERT_NE(settings, nullptr);
    Table03Data* row = settings->findSetting(String("ALTERNATIVE_BATTLE_INTRO"), false);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(BattleScreen::alternativeIntroEnabled());
    ASSERT_NE(manager->battleScreen, nullptr);
    EXPECT_EQ(manager->battleScreen->introSequence, nullptr); // off: the timeline intro alone
    row->boolValue = true;
    EXPECT_TRUE(BattleScreen::alternativeIntroEnabled());
    const BattleScreen& on = build(); // on: the sequence stands over the intro
    row->boolValue = false;
    ASSERT_NE(on.introSequence, nullptr);
    ASSERT_NE(on.introClip, nullptr); // the sequence's clip is the screen's intro clip
    EXPECT_EQ(&on.introSequence->clip(), on.introClip.get());
    EXPECT_EQ(on.introClip->getParent(), &on.layer);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The effect layer is the screen's last child; the timeline intro plays its anchors' glows into it, bound
// to the anchors, and takes them away when it ends.
TEST_F(BattleScreenClipsTest, TheIntroGlowsPlayInTheScreensEffectLayerAndLeaveWithTheIntro) {
    BattleScreen& s = build();
    ASSERT_NE(s.effectsLayer, nullptr);
    ASSERT_GT(s.layer.getNumChildren(), 0);
    EXPECT_EQ(s.layer.getChildAt(s.layer.getNumChildren() - 1), s.effectsLayer.get());
    ASSERT_NE(s.introClip, nullptr);
    EXPECT_EQ(s.introEffectsStarted, 2);
    const Table07Data* flash = findInTable7(String(BattleScreen::kIntroEffectRows[0]), nullptr);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(s.effectsLayer->count(), 2);
    EXPECT_EQ(s.effectsLayer->rowAt(0), flash);
    ASSERT_NE(s.effectsLayer->effectAt(0)->anchor(), nullptr);
    EXPECT_TRUE(s.effectsLayer->effectAt(0)->isFollowing());
    for (int i = 0; i < 400 && s.introClip != nullptr; ++i) {
        state->playbackMs += 50; // the battle's clock runs the intro
        s.update(0.05f);
    }
    EXPECT_EQ(s.introClip, nullptr);
    EXPECT_EQ(s.effectsLayer->count(), 0);
    // The battle's own screen adds its controls after the layout: the effect layer stays on top.
    ASSERT_NE(manager->battleScreen, nullptr);
    const BattleScreen& battleScreen = *manager->battleScreen;
    ASSERT_NE(battleScreen.effectsLayer, nullptr);
    ASSERT_NE(battleScreen.controlsRoot.getParent(), nullptr);
    EXPECT_EQ(battleScreen.layer.getChildAt(battleScreen.layer.getNumChildren() - 1), battleScreen.effectsLayer.get());
}

// With the settings' alternative intro the sequence plays instead of the panel: the controls wait for it,
// its glow stays in the effect layer until its last frame, and then both intro members go, the intro is
// done and the panels settle.
TEST_F(BattleScreenClipsTest, TheAlternativeIntroRunsItsSequenceToItsEndAndThenHandsOverTheControls) {
    Table03Data* row = DataTable09::getRegistered()->findSetting(String("ALTERNATIVE_BATTLE_INTRO"), false);
    ASSERT_NE(row, nullptr);
    row->boolValue = true;
    BattleScreen& s = build();
    row->boolValue = false;
    ASSERT_NE(s.introSequence, nullptr);
    EXPECT_FALSE(manager->controlsEnabled);
    EXPECT_EQ(s.introPortraitsPlaced, 0); // no panel to fill
    const Table07Data* glow = findInTable7(String(BattleScreen::kIntroEffectRows[1]), nullptr);
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(s.effectsLayer->count(), 1);
    EXPECT_EQ(s.effectsLayer->rowAt(0), glow);
    EXPECT_EQ(s.introSequence->modelViewCount(), 2);
    int frames = 0;
    bool controlsOnEarly = false;
    while (s.introSequence != nullptr && frames < 400) {
        s.update(0.05f);
        ++frames;
        controlsOnEarly |= s.introSequence != nullptr && manager->controlsEnabled;
    }
    EXPECT_FALSE(controlsOnEarly);
    EXPECT_NEAR(static_cast<float>(frames) * 0.05f, IntroSequence::kLength, 0.1f);
    EXPECT_TRUE(s.introDone);
    EXPECT_TRUE(manager->controlsEnabled);
    EXPECT_EQ(s.introClip, nullptr);
    EXPECT_EQ(s.effectsLayer->count(), 0);
    EXPECT_EQ(s.introEffectsRemoved, 1);
    EXPECT_FLOAT_EQ(s.slideOffset, 0.0f);
    EXPECT_EQ(s.introSequenceSideStarts, 1);
    ASSERT_EQ(s.introSounds.size(), 2u); // the swish, then the fight call
    EXPECT_EQ(s.introSounds[0], String(BattleScreen::kIntroSwishSound));
    EXPECT_EQ(s.introSounds[1], String(BattleScreen::kIntroFightSound));
    SoundManager::instance().stopAll();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleResultPopupTextsTest, EachOutcomeHasItsTitleKeyAndOddValuesReadAsNeither) {
    struct Case {
        int32_t outcome;
        const char* key;
    } cases[] = {{0, "TID_RESULT_VICTORY"}, {1, "TID_RESULT_DEFEAT"}, {2, "TID_RESULT_DRAW"},
                 {-1, "TID_RESULT_DRAW"},   {7, "TID_RESULT_DRAW"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(BattleResultPopup::outcomeKey(c.outcome), c.key) << c.outcome;
    }
}

// After the banner the end rule builds the result popup from the kept result: the outcome, the players;
// the arena's effects are cleared unless the settings list keeps them for this platform. Either leave
// button leaves the battle, once.
TEST_F(BattleScreenClipsTest, TheEndRuleShowsTheResultPopupWhoseButtonsLeaveTheBattleOnce) {
    Table03Data* keeping = DataTable09::getRegistered()->findSetting(String(BattleScreen::kResultKeepsEffectsSetting), false);
    ASSERT_NE(keeping, nullptr);
    const Array<int32_t> shipped = keeping->intValues;
    struct Case {
        std::vector<int32_t> platforms;
        bool cleared;
    } cases[] = {{{3}, true}, {{}, true}, {{3, 9}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platforms.size());
        keeping->intValues.clear();
        for (int32_t p : c.platforms) {
            keeping->intValues.add(p);
        }
        manager->hideView = false;
        manager->leaveSent = false;
        BattleScreen& s = build();
        state->battleOutcome = 0;
        s.onBattleEnded(); // a device battle keeps the result it builds
        ASSERT_NE(manager->keptMessage(), nullptr);
        for (int i = 0; i < 200 && !s.endRuleDone(); ++i) {
            s.update(0.05f);
        }
        ASSERT_TRUE(s.endRuleDone());
        ASSERT_NE(s.resultPopup, nullptr);
        EXPECT_EQ(s.resultPopupsShown, 1);
        EXPECT_EQ(s.resultEffectsCleared, c.cleared);
        EXPECT_TRUE(manager->hideView);
        const BattleResultPopup& popup = *s.resultPopup;
        EXPECT_EQ(popup.outcome(), 0);
        EXPECT_EQ(popup.titleText(), String(localized(String("TID_RESULT_VICTORY"))));
        EXPECT_EQ(static_cast<int32_t>(popup.playerLines().size()), state->playerCount);
        int32_t own = 0;
        for (const String& line : popup.playerLines()) {
            own += line.startsWith(String("> ")) ? 1 : 0;
        }
        EXPECT_EQ(own, 1); // the own player is marked
        ASSERT_NE(popup.getClip(), nullptr);
        const TextField* title = popup.getClip()->findTextField("title_text");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getText(), popup.titleText());
        EXPECT_FALSE(manager->leaveSent);
        s.resultPopup->leave(true);
        EXPECT_TRUE(manager->leaveSent);
        EXPECT_TRUE(popup.hasLeft());
        s.resultPopup->leave(false); // a second press changes nothing
        EXPECT_EQ(popup.leaveFlag(), 1);
        screen.reset();
    }
    keeping->intValues = shipped;
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST_F(BattleScreenClipsTest, ATeamPortraitIsNamedFromTheCharacterRowPastItsTenthCharacter) {
    struct Case {
        const char* row;
        const char* exportName;
    } cases[] = {{"archer", "team_portrait__face"}, {"gear_ring_character", "team_portrait_character_face"}};
    for (const Case& c : cases) {
        const GameData* row = DataTables::findInTable(String(c.row), 16, nullptr);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(BattleScreen::teamPortraitExport(row), String(c.exportName)) << c.row;
        EXPECT_TRUE(layout->hasExport(String(c.exportName))) << c.exportName;
    }
    EXPECT_EQ(BattleScreen::teamPortraitExport(nullptr), String("team_portrait__face"));
}

// The round modes fill a portrait panel per side, the local team's first, and keep them hidden; mode 24
// takes the side's player's characters, and a slot without a character is hidden. Other modes let both
// panels go.
TEST_F(BattleScreenClipsTest, TheRoundModesFillATeamPortraitPanelPerSideAndOtherModesDropThem) {
    const GameData* longNamed = DataTables::findInTable(String("gear_ring_character"), 16, nullptr);
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    ASSERT_TRUE(longNamed != nullptr && archer != nullptr);
    const int32_t localTeam = state->getLocalTeam();
    const int32_t savedMode = state->gameMode;
    // Every player plays the long-named row first, then the archer.
    std::vector<std::pair<std::vector<const GameData*>, int32_t>> saved;
    int32_t localPlayers = 0, otherPlayers = 0;
    for (const std::unique_ptr<BattlePlayerEntry>& p : state->players) {
        if (p == nullptr) {
            continue;
        }
        saved.emplace_back(p->characterRows, p->selectedCharacter);
        p->characterRows = {longNamed, archer};
        p->selectedCharacter = 0;
        (p->team == localTeam ? localPlayers : otherPlayers) += 1;
    }
    ASSERT_GT(otherPlayers, 0);
    struct Case {
        int32_t mode;
        bool panels;
        int32_t shown[2]; // portraits placed on the own and the other side
    } cases[] = {
        {20, true, {std::min(localPlayers, 3), std::min(otherPlayers, 3)}}, // a player each
        {24, true, {2, 2}}, // the side's player's two characters; slot 3 stays empty
        {0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        state->gameMode = c.mode;
        BattleScreen& s = build();
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(s.teamPortraitPanels[side] != nullptr, c.panels);
            EXPECT_EQ(s.findAnchoredClip(String(BattleScreen::kTeamPortraitPanels[side])) != nullptr, c.panels);
        }
        if (!c.panels) {
            EXPECT_EQ(s.describeTeamPortraits(), String("none"));
            EXPECT_EQ(s.teamPortraitPanelsDeleted, 2);
            continue;
        }
        for (int32_t side = 0; side < 2; ++side) {
            MovieClip* panel = s.teamPortraitPanels[side];
            EXPECT_FALSE(panel->isVisible()); // shown later by the rounds
            MovieClip* inner = panel->findMovieClip("inner");
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(inner->getCurrentFrame(), inner->getFrameIndexByLabel(BattleScreen::kTeamPortraitLabel));
            ASSERT_EQ(static_cast<int32_t>(s.teamPortraitExports[side].size()), c.shown[side]);
            s.showTeamPortraits(side, true); // as the rounds show it: the empty slots stay hidden
            EXPECT_TRUE(panel->isVisible());
            for (int32_t n = 1; n <= 3; ++n) {
                MovieClip* slot = inner->findMovieClip(String::format("slot_%d", n).c_str());
                ASSERT_NE(slot, nullptr);
                EXPECT_EQ(slot->isVisible(), n <= c.shown[side]) << n;
            }
        }
        EXPECT_EQ(s.teamPortraitExports[0][0], String("team_portrait_character_face"));
        if (c.mode == 24) {
            EXPECT_EQ(s.teamPortraitExports[0][1], String("team_portrait__face")); // the archer
        }
    }
    state->gameMode = savedMode;
    size_t k = 0;
    for (const std::unique_ptr<BattlePlayerEntry>& p : state->players) {
        if (p != nullptr) {
            p->characterRows = saved[k].first;
            p->selectedCharacter = saved[k].second;
            ++k;
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The kept result comes from the server: an odd outcome reads as neither side winning, a long players'
// list is cut at what the popup shows, and a message of another type shows no players.
// The popup pairs each reward of the progress record's second list with the first equal one of the first
// list; one without its equal stays unmatched (-1).
TEST_F(BattleScreenClipsTest, TheResultPopupPairsTheProgressRewards) {
    BattleResultMessage result;
    FieldRecord& progress = result.fields().record("progress");
    const auto add = [&](const char* list, int32_t kind, int32_t amount) {
        CounterItem* item = counterItem(progress.append(list));
        ASSERT_NE(item, nullptr);
        item->slot = std::make_unique<RewardSlot>();
        item->slot->kindAmount = std::make_unique<KindAmount>(kind, amount);
        item->slot->setReward(std::make_unique<RewardEntry>(kind, amount, nullptr, 0));
    };
    add("itemsA", 1, 10);
    add("itemsA", 2, 20);
    add("itemsA", 2, 20);
    add("itemsB", 2, 20);
    add("itemsB", 3, 30);
    add("itemsB", 1, 10);
    const BattleResultPopup popup(result, nullptr, nullptr);
    EXPECT_EQ(popup.rewardMatches(), (std::vector<int32_t>{1, -1, 0}));
    BattleResultMessage bare;
    EXPECT_TRUE(BattleResultPopup(bare, nullptr, nullptr).rewardMatches().empty());
}

TEST_F(BattleScreenClipsTest, TheResultPopupReadsAnOddResultSafely) {
    BattleResultMessage odd;
    odd.fields().setNumber("value2", 7);
    for (int i = 0; i < 40; ++i) {
        FieldRecord& player = odd.fields().append("players");
        player.setNumber("isOwnPlayer", i == 0 ? 1 : 0);
    }
    const BattleResultPopup fromOdd(odd, nullptr, nullptr);
    EXPECT_EQ(fromOdd.outcome(), 2);
    EXPECT_EQ(static_cast<int32_t>(fromOdd.playerLines().size()), BattleResultPopup::kMaxShownPlayers);
    EXPECT_EQ(fromOdd.arenaText(), String());
    EXPECT_FALSE(fromOdd.hasCompanion());

    auto other = makeCatalogueMessage(14109);
    ASSERT_NE(other, nullptr);
    const BattleResultPopup fromOther(*other, nullptr, nullptr);
    EXPECT_EQ(fromOther.outcome(), 2);
    EXPECT_TRUE(fromOther.playerLines().empty());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST_F(BattleScreenClipsTest, TheRoundMarkersGoToTheirLabelsAndAnOutPlayersMarkerPlaysOnce) {
    BattleScreen& s = build();
    ASSERT_NE(s.roundMarkers, nullptr);
    ASSERT_NE(s.roundSidePanels[0], nullptr);
    ASSERT_NE(s.roundSidePanels[1], nullptr);
    EXPECT_FALSE(s.roundMarkers->isVisible()); // until a round mode shows them
    EXPECT_FALSE(s.roundSidePanels[0]->isVisible());
    s.hud.roundMarkersShown = true;
    const char* labels[3] = {"won", "draw", "current"};
    for (int i = 0; i < 3; ++i) {
        s.hud.roundMarkers[i].label = String(labels[i]);
    }
    RoundSidePanel& own = s.hud.roundSides[0];
    own.shown = true;
    own.local = true;
    own.markers[0].label = String("alive");
    own.markers[1].label = String("out");
    own.markers[1].playsOnce = true;
    s.hud.roundSides[1].shown = false;
    s.updateRoundMarkerClips();
    EXPECT_TRUE(s.roundMarkers->isVisible());
    for (int i = 0; i < 3; ++i) {
        const MovieClip* marker = s.roundMarkers->findMovieClip(String::format("marker_%d", i + 1).c_str());
        ASSERT_NE(marker, nullptr) << i;
        EXPECT_EQ(marker->getCurrentFrame(), marker->getFrameIndexByLabel(labels[i])) << labels[i];
    }
    EXPECT_EQ(s.roundResultFrames, 1);
    EXPECT_TRUE(s.roundSidePanels[0]->isVisible());
    EXPECT_FALSE(s.roundSidePanels[1]->isVisible());
    MovieClip* holder = s.roundSidePanels[0]->findMovieClip("round_holder_local");
    ASSERT_NE(holder, nullptr);
    MovieClip* in = holder->findMovieClip("marker_1");
    MovieClip* out = holder->findMovieClip("marker_2");
    ASSERT_TRUE(in != nullptr && out != nullptr);
    EXPECT_EQ(out->getCurrentFrame(), out->getFrameIndexByLabel("out"));
    MovieClip* outAnim = out->findMovieClip("anim");
    ASSERT_NE(outAnim, nullptr);
    EXPECT_EQ(outAnim->getCurrentFrame(), outAnim->getFrameIndexByLabel("play_start"));
    EXPECT_EQ(in->findMovieClip("anim")->getCurrentFrame(), 0);
    EXPECT_EQ(s.roundMarkerPlays, 1);
    // Once started the animation is not started again.
    s.updateRoundMarkerClips();
    EXPECT_EQ(s.roundMarkerPlays, 1);
    // A label the marker lacks leaves it where it is.
    s.hud.roundMarkers[0].label = String("no such label");
    s.updateRoundMarkerClips();
    const MovieClip* first = s.roundMarkers->findMovieClip("marker_1");
    EXPECT_EQ(first->getCurrentFrame(), first->getFrameIndexByLabel("won"));
    // Hidden again outside the round modes.
    s.hud.roundMarkersShown = false;
    own.shown = false;
    s.updateRoundMarkerClips();
    EXPECT_FALSE(s.roundMarkers->isVisible());
    EXPECT_FALSE(s.roundSidePanels[0]->isVisible());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST_F(BattleScreenClipsTest, ThePlacingShowsInItsColourPoppingAndFlashing) {
    // Modes 14 and 15 draw the placing on the target panel, mode 28 on its race text.
    for (int32_t gameMode : {14, 15, 28}) {
        state->gameMode = gameMode;
        BattleScreen& s = build();
        s.introDone = true;
        s.hud.rankShown = true;
        s.hud.rankText = String("3rd");
        s.hud.rankColour = 0xff44ee44u;
        s.hud.rankScale = 1.25f;
        s.hud.rankAdd[0] = 0.5f, s.hud.rankAdd[1] = s.hud.rankAdd[2] = 0.0f;
        s.updateLayoutClips(*state, 0.05f);
        const TextField* text = gameMode == 28 ? s.raceScoreText : s.modeTextPanels.rankText;
        ASSERT_NE(text, nullptr) << gameMode;
        const MovieClip* panel = dynamic_cast<const MovieClip*>(text->getParent());
        ASSERT_NE(panel, nullptr) << gameMode;
        EXPECT_EQ(text->getText(), String("3rd")) << gameMode;
        EXPECT_NEAR(text->getTextColour()[0], 0x44 / 255.0f, 1e-4f) << gameMode;
        EXPECT_NEAR(text->getTextColour()[1], 0xee / 255.0f, 1e-4f) << gameMode;
        EXPECT_FLOAT_EQ(panel->getMatrix().a, 1.25f) << gameMode;
        EXPECT_EQ(panel->getColorTransform().addRed, 127) << gameMode;
        EXPECT_EQ(panel->getColorTransform().addGreen, 0) << gameMode;
        // The pop settles: full size, no flash.
        s.hud.rankScale = 1.0f;
        s.hud.rankAdd[0] = 0.0f;
        s.updateLayoutClips(*state, 0.05f);
        EXPECT_FLOAT_EQ(panel->getMatrix().a, 1.0f) << gameMode;
        EXPECT_EQ(panel->getColorTransform().addRed, 0) << gameMode;
    }
}

TEST_F(BattleScreenClipsTest, TheObjectiveBarShowsTheLeadingSidesColourAndValue) {
    state->gameMode = 11;
    BattleScreen& s = build();
    s.introDone = true;
    for (bool localColour : {true, false}) {
        s.hud.objectiveHealthBar.shown = true;
        s.hud.objectiveHealthBar.localColour = localColour;
        s.hud.objectiveHealthBar.fillFrame = localColour ? 4 : 9;
        s.hud.objectiveHealthBar.valueText = String(localColour ? "25%" : "55%");
        s.updateLayoutClips(*state, 0.05f);
        MovieClip* local = s.objectiveHealthBar->findMovieClip("local_fill");
        MovieClip* other = s.objectiveHealthBar->findMovieClip("other_fill");
        ASSERT_NE(local, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(local->isVisible(), localColour);
        EXPECT_EQ(other->isVisible(), !localColour);
        EXPECT_EQ((localColour ? local : other)->getCurrentFrame(), localColour ? 4 : 9);
        EXPECT_EQ(s.objectiveHealthBar->findTextField("value_text")->getText(), String(localColour ? "25%" : "55%"));
    }
}

TEST_F(BattleScreenClipsTest, TheRaceSidesShowTheirStates) {
    struct Case {
        int32_t gameMode;
        int32_t ownState, otherState;
        bool otherShown;
        const char* ownLabel;
    } cases[] = {
        {25, 2, 0, true, "winning"},
        {27, 1, 0, true, "ahead"},
        {28, 0, 0, false, "level"},
    };
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        BattleScreen& s = build();
        s.introDone = true;
        s.hud.race[0] = {true, c.ownState, String("3/10"), 5};
        s.hud.race[1] = {c.otherShown, c.otherState, String("1/10"), 15};
        s.updateLayoutClips(*state, 0.05f);
        ASSERT_NE(s.raceScorePanel, nullptr) << c.gameMode;
        ASSERT_TRUE(s.raceScorePanel->isVisible()) << c.gameMode;
        const MovieClip* own = s.raceScorePanel->findMovieClip("own_state");
        const MovieClip* other = s.raceScorePanel->findMovieClip("other_state");
        ASSERT_NE(own, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(own->getCurrentFrame(), c.ownState) << c.gameMode;
        EXPECT_EQ(own->getFrameLabel(own->getCurrentFrame()), String(c.ownLabel)) << c.gameMode;
        EXPECT_EQ(other->isVisible(), c.otherShown) << c.gameMode;
        if (c.otherShown) {
            EXPECT_EQ(other->getCurrentFrame(), c.otherState) << c.gameMode;
        }
    }
}

TEST_F(BattleScreenClipsTest, TheFirstBarShowsTheCountdownAndTheNextEventsGrey) {
    // Mode 29: the sub-panel shows the countdown while the HUD shows it.
    state->gameMode = 29;
    BattleScreen& s = build();
    s.introDone = true;
    s.hud.teamBars[0] = {true, true, 40, 7, String("40"), 1.0f, 0.0f, 0.0f, true, String("7"), 0xffffffffu, 0.0f};
    s.updateLayoutClips(*state, 0.05f);
    MovieClip* sub = s.teamBars[0]->findMovieClip("sub_panel");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->findTextField("text")->getText(), String("7"));
    s.hud.teamBars[0].subPanelShown = false;
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FALSE(sub->isVisible());

    // Mode 14: the other-colour fill greys while the next event counts down, and clears after it.
    state->gameMode = 14;
    BattleScreen& m = build();
    m.introDone = true;
    m.hud.teamBars[0] = {true, false, 3, 2, String("3"), 1.0f, 0.0f, 0.8f, false, String(), 0xffffffffu, 0.0f};
    m.updateLayoutClips(*state, 0.05f);
    MovieClip* fill = m.teamBars[0]->findMovieClip("other_fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->getColorTransform().addRed, 204);
    EXPECT_EQ(fill->getColorTransform().addBlue, 204);
    EXPECT_EQ(m.teamBars[0]->getColorTransform().addRed, 0); // the bar itself takes no grey
    m.hud.teamBars[0].fillAdditive = 0.0f;
    m.updateLayoutClips(*state, 0.05f);
    EXPECT_EQ(fill->getColorTransform().addRed, 0);
}

TEST_F(BattleScreenClipsTest, OnlyTheLastWavesLabelMovesTheWavePanel) {
    state->gameMode = 11;
    BattleScreen& s = build();
    s.introDone = true;
    MovieClip* wave = s.modeTextPanels.waveCountdown;
    ASSERT_NE(wave, nullptr);
    const float rest = wave->getX();
    s.hud.waveCountdownPanel = {true, String("Wave soon"), String("0:20"), 0.0f, 10.0f};
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_FLOAT_EQ(wave->getX(), rest); // a new label of an early wave: the panel stays
    EXPECT_EQ(wave->findTextField("text")->getText(), String("Wave soon 0:20"));
    s.hud.waveCountdownPanel = {true, String("The very last wave"), String("0:30"), 120.0f, 10.0f};
    s.updateLayoutClips(*state, 0.05f);
    TextField* text = wave->findTextField("text");
    text->setText(String("The very last wave"));
    // Three quarters of the label's measured width; without a font to measure with, the HUD's place.
    const float measured = text->measureTextWidth();
    EXPECT_FLOAT_EQ(wave->getX(), measured > 0.0f ? 0.75f * measured : 120.0f);
}

TEST_F(BattleScreenClipsTest, TheSnapshotCounterIsFittedOnlyWhenItsNumberChanges) {
    state->gameMode = 11;
    BattleScreen& s = build();
    s.introDone = true;
    EXPECT_EQ(s.modeCounterFitter, nullptr);
    s.hud.modeCounterPanelShown = true;
    s.hud.modeCounterText = String("12");
    s.updateLayoutClips(*state, 0.05f);
    ASSERT_NE(s.modeCounterFitter, nullptr);
    EXPECT_EQ(s.modeCounterFitter->field(), s.modeCounterText);
    EXPECT_EQ(s.modeCounterText->getText(), String("12"));
    const int32_t fits = s.modeCounterFitter->fits();
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_EQ(s.modeCounterFitter->fits(), fits);
    s.hud.modeCounterText = String("13");
    s.updateLayoutClips(*state, 0.05f);
    EXPECT_EQ(s.modeCounterFitter->fits(), fits + 1);
    EXPECT_EQ(s.modeCounterText->getText(), String("13"));
}

} // namespace
} // namespace ql::test
