#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "BuiltScreenTest.h"

#include "battle/TileMap.h"
#include "battle_view/hud/BattleCountdownOverlay.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"
#include "data/ResourceRegistry.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/WidgetSprites.h"

// What the battle screen makes when it is built: the members' start values, the filler bars, the anchored
// parts of both base names, the side panels' buttons, the mode counters, the watched name, the hint marks
// and the editing ghosts.

namespace ql::test {
namespace {

class BattleScreenBuildTest : public BuiltScreenTest {
protected:
    void TearDown() override {
        screen.reset();
        setHintsEnabled(true);
        BuiltScreenTest::TearDown();
    }
    // A screen of the entered battle on a usable area of width x height, built from the layout files.
    BattleScreen& build(float width = 1024.0f, float height = 576.0f) {
        screen.reset();
        screen = std::make_unique<BattleScreen>(*manager);
        screen->usableWidth = width;
        screen->usableHeight = height;
        screen->centreX = width * 0.5f;
        EXPECT_TRUE(screen->buildLayout(layout, warning));
        return *screen;
    }
    const BattleScreen::ScreenButton* button(int32_t tag) const {
        for (const BattleScreen::ScreenButton& part : screen->taggedParts) {
            if (part.tag == tag) {
                return &part;
            }
        }
        return nullptr;
    }
};

TEST_F(BattleScreenBuildTest, TheScreenNamesItselfAsTheListenerOfItsButtons) {
    BattleScreen& s = build();
    EXPECT_FALSE(battleScreenName.isEmpty());
    EXPECT_EQ(&s.getListenerName(), &battleScreenName);
    const IButtonListener& listener = s.buttonListener;
    EXPECT_EQ(listener.listenerText(), battleScreenName);
}

TEST_F(BattleScreenBuildTest, ResettingGivesEveryNamedMemberItsStartValue) {
    BattleScreen& s = build();
    s.endTimer = 3.0f;
    s.endBannerDuration = 9.0f;
    s.pausedTicks = 12;
    s.lastPauseTick = 40;
    s.lastTimerSeconds = 17;
    s.hud.lastFinalSeconds = 4;
    s.bannerTime = 2.0f;
    s.bannerDuration = 7.0f;
    s.hintArrowTarget = 1;
    s.resultWaitDone = false;
    s.hud.lastBarValues[0] = 3;
    s.hud.lastBarValues[1] = 5;
    s.pinsAllowed = false;
    s.sizes.controlScale = 2.0f;
    s.sizes.maxControlScale = 3.0f;
    s.sizes.minControlScale = 0.1f;
    s.survivorTimer.store(8.0f);
    s.survivorState.store(2);
    const int32_t sound = s.introSoundId;
    s.introSoundId = -1; // the start sound, if one plays, is the destructor's to stop
    s.resetMembers();
    EXPECT_FLOAT_EQ(s.endTimer, -1.0f);
    EXPECT_FLOAT_EQ(s.endBannerDuration, 4.0f);
    EXPECT_EQ(s.pausedTicks, 0);
    EXPECT_EQ(s.lastPauseTick, -1);
    EXPECT_EQ(s.lastTimerSeconds, -1);
    EXPECT_EQ(s.hud.lastFinalSeconds, -1);
    EXPECT_FLOAT_EQ(s.bannerTime, -1.0f);
    EXPECT_FLOAT_EQ(s.bannerDuration, 3.0f);
    EXPECT_EQ(s.hintArrowTarget, -1);
    EXPECT_EQ(s.introSoundId, -1);
    EXPECT_TRUE(s.resultWaitDone);
    EXPECT_EQ(s.hud.lastBarValues[0], 100);
    EXPECT_EQ(s.hud.lastBarValues[1], 100);
    EXPECT_TRUE(s.pinsAllowed);
    EXPECT_FLOAT_EQ(s.sizes.controlScale, 1.0f);
    EXPECT_FLOAT_EQ(s.sizes.maxControlScale, 1.5f);
    EXPECT_FLOAT_EQ(s.sizes.minControlScale, 0.5f);
    EXPECT_FLOAT_EQ(s.survivorTimer.load(), -1.0f);
    EXPECT_EQ(s.survivorState.load(), 0);
    s.introSoundId = sound;
}

TEST_F(BattleScreenBuildTest, ATallScreenGetsOpaqueEdgeBarsAtConstruction) {
    // 1024 x 700: c = (700 / 1024) / 0.5625 - 1, the excess height e = c x 288.
    const float e = ((700.0f / 1024.0f) / 0.5625f - 1.0f) * 288.0f;
    BattleScreen& s = build(1024.0f, 700.0f);
    ASSERT_NE(s.topEdgeBar, nullptr);
    ASSERT_NE(s.bottomEdgeBar, nullptr);
    EXPECT_TRUE(s.hasFillerBars);
    for (const MovieClip* bar : {s.topEdgeBar.get(), s.bottomEdgeBar.get()}) {
        EXPECT_EQ(bar->getParent(), &s.layer);
        EXPECT_FLOAT_EQ(bar->getAlpha(), 1.0f);
        EXPECT_EQ(bar->getBlendMode(), 4u);
        EXPECT_NEAR(bar->getScaleY() * 32.0f, e, 1e-3f); // the sample bar is 32 high
    }
    EXPECT_NEAR(s.bottomEdgeBar->getY(), 700.0f - e, 1e-3f);
    EXPECT_FLOAT_EQ(s.topEdgeBar->getY(), 0.0f);
    // A 16:9 screen has none, and neither has a wide screen on a narrow arena.
    BattleScreen& plain = build(1024.0f, 576.0f);
    EXPECT_EQ(plain.topEdgeBar, nullptr);
    EXPECT_EQ(plain.leftSideBar, nullptr);
    EXPECT_FALSE(plain.hasFillerBars);
}

TEST_F(BattleScreenBuildTest, SideBarsAreTurnedAQuarterRoundOverTheSideMargins) {
    const TileMap* arena = manager->mode().arenaMap();
    ASSERT_NE(arena, nullptr);
    BattleScreen& s = build(1224.0f, 576.0f); // a side margin of 100
    if (arena->width() < 22) {
        EXPECT_EQ(s.leftSideBar, nullptr); // the sample arena is too narrow for side bars
        // The bars as the frame makes them once it knows a wide arena.
        s.placeFillerBars(22);
        s.makeFillerBars();
    }
    ASSERT_NE(s.leftSideBar, nullptr);
    ASSERT_NE(s.rightSideBar, nullptr);
    for (MovieClip* bar : {s.leftSideBar.get(), s.rightSideBar.get()}) {
        EXPECT_EQ(bar->getBlendMode(), 4u);
        EXPECT_FLOAT_EQ(bar->getAlpha(), 1.0f);
        const Matrix2x3 m = bar->getMatrix();
        EXPECT_FLOAT_EQ(m.a, 0.0f);
        EXPECT_FLOAT_EQ(m.d, 0.0f);
        EXPECT_FLOAT_EQ(m.b, 1.0f); // the bar's length upright at its own size
        // The turned bar's box: the margin wide, as tall as the bar is long, reaching out from its origin.
        Matrix2x3 flat = m;
        flat.a = 1.0f, flat.b = 0.0f, flat.c = 0.0f, flat.d = 1.0f;
        bar->setMatrix(flat);
        const QuadRect own = bar->getBounds();
        bar->setMatrix(m);
        const QuadRect box = bar->getBounds();
        EXPECT_NEAR(box.right - box.left, 100.0f, 1e-3f);
        EXPECT_NEAR(box.bottom - box.top, own.right - own.left, 1e-3f);
        EXPECT_NEAR(box.right, bar->getX(), 1e-3f);
    }
    EXPECT_FLOAT_EQ(s.leftSideBar->getX(), 100.0f);            // m - the left inset
    EXPECT_FLOAT_EQ(s.rightSideBar->getX(), 1224.0f);          // U + the right inset
}

TEST_F(BattleScreenBuildTest, TheSecondBaseNamesBottomRightPartTakesIndexFour) {
    BattleScreen& s = build();
    ASSERT_EQ(s.anchoredParts.size(), 10u);
    ASSERT_NE(s.anchoredParts[4], nullptr);
    EXPECT_EQ(s.anchoredParts[4]->getExportName(), String("battle_hud_corner_a4"));
    EXPECT_NE(s.anchoredParts[4]->findMovieClip("account_panel"), nullptr);
    // A part made again for a kind replaces the entry; the replaced one stays on the layer, unsearched.
    MovieClip* old = s.anchoredParts[2].get();
    ASSERT_NE(old, nullptr);
    MovieClip* made = s.addAnchoredPart(String(BattleScreen::kAnchoredBaseName), 2);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, old);
    EXPECT_EQ(old->getParent(), &s.layer);
    EXPECT_EQ(s.anchoredParts[2].get(), made);
    EXPECT_EQ(s.addAnchoredPart(String("no_such_base"), 2), nullptr);
    EXPECT_EQ(s.anchoredParts[2].get(), made);
}

TEST_F(BattleScreenBuildTest, TheSidePanelsFollowTheGameMode) {
    struct Case {
        int32_t mode;
        const char* left;  // the clip the left panel's button holds
        const char* right; // the right one's (null: no right button)
        bool leftShown;
        int32_t standInsLetGo;
    } cases[] = {{3, "left_team_panel", "right_team_panel", true, 3}, {15, "left_team_panel", nullptr, true, 3},
                 {0, "left_duel_panel", "right_duel_panel", true, 1}, {6, "left_solo_panel", nullptr, true, 2},
                 {1, "left_solo_panel", nullptr, false, 2}};
    for (const Case& c : cases) {
        state->gameMode = c.mode;
        BattleScreen& s = build();
        const BattleScreen::ScreenButton* left = button(BattleScreen::kLeftTeamPanel);
        ASSERT_NE(left, nullptr) << c.mode;
        const auto* held = dynamic_cast<const MovieClip*>(left->clip.get());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(s.sidePanelNames[0], String(c.left)) << c.mode;
        EXPECT_EQ(held == s.teamPanelClips[0], std::string(c.left) == "left_team_panel") << c.mode;
        EXPECT_EQ(held->isVisible(), c.leftShown) << c.mode;
        // The button takes the panel's x back: the panel starts at the screen's left edge.
        EXPECT_FLOAT_EQ(left->sprite->getX() + held->getX(), 0.0f) << c.mode;
        EXPECT_FLOAT_EQ(left->sprite->getY(), 0.0f);
        const BattleScreen::ScreenButton* right = button(BattleScreen::kRightTeamPanel);
        EXPECT_EQ(right != nullptr, c.right != nullptr) << c.mode;
        if (right != nullptr && c.right != nullptr) {
            const auto* q = dynamic_cast<const MovieClip*>(right->clip.get());
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(s.sidePanelNames[1], String(c.right)) << c.mode;
            EXPECT_EQ(q == s.teamPanelClips[1], std::string(c.right) == "right_team_panel") << c.mode;
            EXPECT_FLOAT_EQ(right->sprite->getX() + q->getX(), 1024.0f) << c.mode;
        }
        // The stand-ins not taken are gone; outside its modes a team panel keeps only its kill banner.
        for (const char* name : {"left_solo_panel", "left_duel_panel", "right_duel_panel"}) {
            if (std::string(name) != c.left && (c.right == nullptr || std::string(name) != c.right)) {
                EXPECT_EQ(s.findAnchoredClip(String(name)), nullptr) << c.mode << " " << name;
            }
        }
        EXPECT_EQ(s.sidePanelsDeleted, c.standInsLetGo) << c.mode;
        const bool leftTeamMode = std::string(c.left) == "left_team_panel";
        ASSERT_NE(s.teamPanelClips[0], nullptr);
        EXPECT_EQ(s.teamPanelClips[0]->getChildByName("header")->isVisible(), leftTeamMode) << c.mode;
        // The side panels take no touches: the place of the left panel answers no button.
        EXPECT_NE(s.buttonAt(left->sprite->getX() + held->getX() + 20.0f, 20.0f), BattleScreen::kLeftTeamPanel);
    }
    // Guided and training battles let the stand-ins go with the team panels.
    state->gameMode = 0;
    state->battleType = 8;
    BattleScreen& training = build();
    EXPECT_EQ(button(BattleScreen::kLeftTeamPanel), nullptr);
    EXPECT_EQ(training.findAnchoredClip(String("left_duel_panel")), nullptr);
    EXPECT_EQ(training.findAnchoredClip(String("right_duel_panel")), nullptr);
}

TEST_F(BattleScreenBuildTest, TheObjectiveCountersShowInModeElevenAndTheExtraCounterWhenItCounts) {
    for (int32_t gameMode : {11, 1}) {
        state->gameMode = gameMode;
        BattleScreen& s = build();
        const BattleScreen::ModeTextPanels& p = s.modeTextPanels;
        ASSERT_NE(p.objectiveCounters[0], nullptr);
        ASSERT_NE(p.objectiveCounters[1], nullptr);
        ASSERT_NE(p.extraCounter, nullptr);
        EXPECT_FALSE(p.extraCounter->isVisible());
        EXPECT_EQ(p.objectiveCounters[0]->isVisible(), gameMode == 11) << gameMode;
        s.introDone = true;
        s.hud.objectiveCounters[0] = String("3");
        s.hud.objectiveCounters[1] = String("5");
        s.hud.extraCounterShown = true;
        s.hud.extraCounterText = String("2");
        s.updateModePanels(*state);
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(p.objectiveCounters[side]->isVisible(), gameMode == 11) << gameMode;
            if (gameMode == 11) {
                EXPECT_EQ(p.objectiveCounters[side]->findTextField("text")->getText(), s.hud.objectiveCounters[side]);
            }
        }
        EXPECT_TRUE(p.extraCounter->isVisible());
        EXPECT_EQ(p.extraCounter->findTextField("text")->getText(), String("2"));
    }
    // With side bars mode 11's counters move in by the side margin, each once.
    state->gameMode = 11;
    BattleScreen& s = build();
    const float left = s.modeTextPanels.objectiveCounters[0]->getX();
    const float right = s.modeTextPanels.objectiveCounters[1]->getX();
    s.layoutWidth = 1224.0f;
    s.leftSideBar = layout->instantiateExport(String("battle_filler_bar"));
    s.rightSideBar = layout->instantiateExport(String("battle_filler_bar"));
    s.shiftModePanelsForSideBars();
    s.shiftModePanelsForSideBars();
    EXPECT_FLOAT_EQ(s.modeTextPanels.objectiveCounters[0]->getX(), left + 100.0f);
    EXPECT_FLOAT_EQ(s.modeTextPanels.objectiveCounters[1]->getX(), right - 100.0f);
}

TEST_F(BattleScreenBuildTest, AWatcherSeesTheWatchedNameFromTheStartWithoutBlockedSequences) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {{"Rowan", "Rowan"},
                 {"Ro\xE0\xB0\x9C\xE0\xB1\x8D\xE0\xB0\x9E\xE2\x80\x8C\xE0\xB0\xBEwan", "Rowan"},
                 // One of its characters alone is no blocked sequence.
                 {"Ro\xE0\xB0\x9Cwan", "Ro\xE0\xB0\x9Cwan"}};
    state->viewerKind = 1;
    if (state->watchedPlayerIndex < 0) {
        state->watchedPlayerIndex = 1;
    }
    for (const Case& c : cases) {
        BattlePlayerEntry* watched = state->player(state->watchedPlayerIndex);
        ASSERT_NE(watched, nullptr);
        watched->name = String(c.name);
        BattleScreen& s = build();
        ASSERT_NE(s.spectateNameLabel, nullptr);
        EXPECT_EQ(s.spectatedName, String(c.shown)) << c.shown;
        EXPECT_EQ(s.spectateNameLabel->findTextField("text")->getText(), String(c.shown));
    }
    // A player of the battle writes no name at the start.
    state->viewerKind = 0;
    BattleScreen& player = build();
    EXPECT_TRUE(player.spectatedName.isEmpty());
}

TEST_F(BattleScreenBuildTest, TheWarmUpLaysOutTheHintTextsOnlyWithHintsOn) {
    state->gameMode = 0; // a mode with opening hints
    const int32_t hints = static_cast<int32_t>(battleHintKeys(0).size());
    ASSERT_GT(hints, 0);
    setHintsEnabled(true);
    const int32_t withHints = build().textsPrewarmed;
    setHintsEnabled(false);
    const int32_t without = build().textsPrewarmed;
    EXPECT_EQ(withHints - without, hints);
}

TEST_F(BattleScreenBuildTest, EachHintMarkComesFromItsOwnExportWithItsText) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.attackStickBase, nullptr);
    ASSERT_NE(s.superStickBase, nullptr);
    namespace co = countdown_overlay;
    struct Case {
        bool alternative, onSuper;
        const char* exportName;
        const char* key;
        int32_t target;
    } cases[] = {{false, false, co::kHintArrowAttackExport, co::kHintTextKey, 1},
                 {false, true, co::kHintArrowSuperExport, co::kHintTextKey, 2},
                 {true, false, co::kHintArrowAlternativeExport, co::kHintAlternativeTextKey, 1},
                 {true, true, co::kHintArrowAlternativeExport, co::kHintAlternativeTextKey, 2}};
    for (const Case& c : cases) {
        s.showHintArrow(c.alternative, c.onSuper);
        ASSERT_NE(s.hintArrow, nullptr);
        EXPECT_EQ(s.hintArrowExport, String(c.exportName));
        EXPECT_EQ(s.hintArrowTarget, c.target);
        EXPECT_EQ(s.hintArrow->getParent(), c.onSuper ? s.superStickBase.get() : s.attackStickBase.get());
        auto* holder = dynamic_cast<AnimatedClipHolder*>(s.hintArrow.get());
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->getClip(), nullptr);
        const TextField* text = holder->getClip()->findTextField(co::kHintTextField);
        ASSERT_NE(text, nullptr) << c.exportName;
        EXPECT_FALSE(text->getText().isEmpty());
        EXPECT_EQ(text->getText(), battleHudText(c.key));
        EXPECT_EQ(text->getAlignFlags(), co::kHintTextAlignFlags);
    }
    // The two texts differ; the move stick's mark has none.
    EXPECT_NE(battleHudText(co::kHintTextKey), battleHudText(co::kHintAlternativeTextKey));
    s.showMoveHintArrow();
    EXPECT_EQ(s.hintArrowExport, String(co::kHintArrowExport));
    EXPECT_TRUE(s.hintArrowText.isEmpty());
    s.removeHintArrow();
}

TEST_F(BattleScreenBuildTest, TheSticksFramesStopTheirBaseAndKnob) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.moveStickBaseClip, nullptr);
    ASSERT_NE(s.attackStickKnobClip, nullptr);
    struct Case {
        int32_t frame, shown;
    } cases[] = {{1, 1}, {0, 0}, {7, 1}, {-3, 0}}; // the sample sticks have 2 frames
    for (const Case& c : cases) {
        s.setMoveStickFrame(c.frame);
        s.setAttackStickFrame(c.frame);
        for (const MovieClip* clip : {s.moveStickBaseClip.get(), s.moveStickKnobClip.get(), s.attackStickBaseClip.get(),
                                      s.attackStickKnobClip.get()}) {
            EXPECT_EQ(clip->getCurrentFrame(), c.shown) << c.frame;
        }
    }
    // The move stick's mark is put back on top of its base.
    s.showMoveHintArrow();
    s.moveStickBase->addChild(s.moveStickKnob.get());
    s.setMoveStickFrame(1);
    EXPECT_EQ(s.moveStickBase->getChildAt(s.moveStickBase->getNumChildren() - 1), s.hintArrow.get());
    s.removeHintArrow();
}

// The emote toggle, its panel and the mute button belong to the local player's entry: a local index
// whose entry is missing builds none of them, and the screen's emote queries answer with nothing.
TEST_F(BattleScreenBuildTest, WithoutTheLocalPlayersEntryThereIsNoEmoteToggleOrPanel) {
    SavedLayoutStore store;
    store.has = [](const String&) { return false; };
    store.read = [](const String&) { return String(); };
    store.write = [](const String&, const String&) { return true; };
    const int32_t local = state->getLocalPlayerIndex();
    ASSERT_GE(local, 0);
    ASSERT_NE(state->player(local), nullptr);
    for (const bool withEntry : {true, false}) {
        SCOPED_TRACE(withEntry);
        std::unique_ptr<BattlePlayerEntry> held;
        if (!withEntry) {
            held = std::move(state->players[static_cast<size_t>(local)]);
        }
        BattleScreen& s = build();
        ASSERT_TRUE(s.buildControls(576, 160, store));
        EXPECT_EQ(s.emoteToggleButton != nullptr, withEntry);
        EXPECT_EQ(s.gameButtonFor(BattleScreen::kEmoteToggleButton) != nullptr, withEntry);
        EXPECT_EQ(s.gameButtonFor(BattleScreen::kEmoteMuteButton) != nullptr, withEntry);
        EXPECT_EQ(s.emoteButtons.empty(), !withEntry);
        if (!withEntry) {
            EXPECT_FALSE(s.layoutEmotePanel());
            s.pressButton(BattleScreen::kEmoteToggleButton);
            EXPECT_FALSE(s.emotePanelOpen);
            s.update(0.05f);
            screen.reset();
            state->players[static_cast<size_t>(local)] = std::move(held);
        }
    }
}

TEST_F(BattleScreenBuildTest, ATrainingBattleKeepsItsEditingGhostsHiddenAndShowsTheIntroClipWhileEditing) {
    state->setBattleType(8);
    BattleScreen& s = build(1024.0f, 576.0f);
    SavedLayoutStore store;
    store.has = [](const String&) { return false; };
    store.read = [](const String&) { return String(); };
    store.write = [](const String&, const String&) { return true; };
    ASSERT_TRUE(s.buildControls(576, 160, store));
    ASSERT_TRUE(s.isEditableTrainingBattle());
    const std::vector<DisplayObject*> ghosts = s.editGhosts();
    ASSERT_EQ(ghosts.size(), 8u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_NE(ghosts[i], nullptr) << i; // the six copies of the sticks' clips
    }
    for (DisplayObject* ghost : ghosts) {
        if (ghost != nullptr) {
            ghost->setVisible(true);
        }
    }
    // The controls' frame starts by hiding them all (no control moves here, no own character shows).
    s.setLayoutEditing(true);
    s.updateControls(0.05f);
    for (DisplayObject* ghost : ghosts) {
        if (ghost != nullptr) {
            EXPECT_FALSE(ghost->isVisible());
        }
    }
    // The intro clip, while there, stays at its first frame and shows only while the layout is edited.
    ASSERT_NE(s.introClip, nullptr);
    EXPECT_EQ(s.introClip->getCurrentFrame(), 0);
    EXPECT_TRUE(s.introClip->isVisible());
    s.setLayoutEditing(false);
    EXPECT_FALSE(s.introClip->isVisible());
    // Outside training battles the ghosts are left as they are.
    state->setBattleType(0);
    ghosts.front()->setVisible(true);
    s.hideEditGhosts();
    EXPECT_TRUE(ghosts.front()->isVisible());
}

// The intro's clip follows the editing whichever intro made it: the alternative sequence's clip too.
TEST_F(BattleScreenBuildTest, TheAlternativeIntrosClipAlsoStandsStillBehindTheEditing) {
    state->setBattleType(8);
    Table03Data* alternative = DataTable09::getRegistered()->findSetting(String("ALTERNATIVE_BATTLE_INTRO"), false);
    ASSERT_NE(alternative, nullptr);
    alternative->boolValue = true;
    BattleScreen& s = build(1024.0f, 576.0f);
    alternative->boolValue = false;
    ASSERT_NE(s.introSequence, nullptr);
    ASSERT_NE(s.introClip, nullptr);
    s.introClip->gotoAndStop(std::max(s.introClip->getFrameCount() - 1, 0));
    s.setLayoutEditing(true);
    EXPECT_EQ(s.introClip->getCurrentFrame(), 0);
    EXPECT_TRUE(s.introClip->isVisible());
    s.setLayoutEditing(false);
    EXPECT_FALSE(s.introClip->isVisible());
}

} // namespace
} // namespace ql::test
