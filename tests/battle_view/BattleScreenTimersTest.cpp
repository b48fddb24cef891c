#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <algorithm>

#include "TestSupport.h"
#include "battle/GameModes.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/CsvRow.h"
#include "data/DataTables.h"
#include "net/BattleInputSender.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"

// The battle screen's frame timers: the battle timer's last seconds, the result music, the respawn
// countdown's rounding, the connection indicator and its stall timer, the gadget hold and the filler bars.

namespace ql::test {
namespace {

// The sample offers no row for game mode 5: for a test, the row at index 5 (the knockout's) offers it.
class RowOffersMode {
public:
    RowOffersMode(int index, int32_t mode) : row_(getTable48Row(index)) {
        if (row_ != nullptr) {
            was_ = row_->getGameMode();
            row_->getCsvRow()->setIntByName("Int1", mode);
        }
    }
    ~RowOffersMode() {
        if (row_ != nullptr) row_->getCsvRow()->setIntByName("Int1", was_);
    }
    RowOffersMode(const RowOffersMode&) = delete;
    RowOffersMode& operator=(const RowOffersMode&) = delete;

private:
    Table48Data* row_;
    int32_t was_ = 0;
};

TEST(BattleScreenFiguresTest, RespawnSecondsRoundUpByTheirTenths) {
    struct Case {
        float left;
        int32_t shown;
    } cases[] = {{3.2f, 4}, {2.9f, 3}, {2.05f, 2}, {0.0f, 0}, {5.0f, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(BattleScreen::respawnSecondsShown(c.left), c.shown) << c.left;
    }
}

TEST(BattleScreenFiguresTest, LatencyAndDelayGiveTheConnectionBars) {
    struct Case {
        int32_t latency, delay, bars;
    } cases[] = {{59, 49, 5}, {60, 10, 4}, {79, 99, 4}, {99, 149, 3}, {139, 199, 2}, {140, 10, 1}, {10, 200, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(BattleScreen::connectionFrameFor(c.latency, c.delay), c.bars) << c.latency << " " << c.delay;
    }
}

TEST(BattleScreenFiguresTest, TimerTextAndPulse) {
    EXPECT_EQ(BattleScreen::timerText(65), String("1:05"));
    EXPECT_EQ(BattleScreen::timerText(70), String("1:10"));
    EXPECT_EQ(BattleScreen::timerText(9), String("0:09"));
    EXPECT_NEAR(BattleScreen::pulseOf(1.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(BattleScreen::pulseOf(0.5f), 0.0f, 1e-4f);
    EXPECT_GT(BattleScreen::pulseOf(0.9f), BattleScreen::pulseOf(0.7f));
}

class BattleScreenTimersTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screen = std::make_unique<BattleScreen>(*manager);
        screen->introDone = true;
    }
    void TearDown() override {
        screen.reset();
        PlayerDeviceBattleTest::TearDown();
    }

    // One frame of the timer with `left` seconds of the battle to run in the game mode.
    void timerFrame(int32_t gameMode, int32_t left, float dt = 0.1f) {
        state->gameMode = gameMode;
        const int32_t total = getModeDurationTicks(gameMode) / 20;
        state->earlierSnapshotMs = (total - left) * 1000;
        screen->updateTimerValues(*state);
        screen->updateTimerPanel(*state, dt);
    }
    bool played(const char* name) const {
        return std::find(screen->timerSounds.begin(), screen->timerSounds.end(), String(name)) !=
               screen->timerSounds.end();
    }

    std::unique_ptr<BattleScreen> screen;
};

TEST_F(BattleScreenTimersTest, TheLastSecondsSpeakAndFlash) {
    timerFrame(0, 16);
    EXPECT_TRUE(screen->timerPanel.shown);
    EXPECT_EQ(screen->timerPanel.text, String("0:16"));
    EXPECT_TRUE(screen->timerSounds.empty()) << "the first frame has no drop";
    timerFrame(0, 15);
    EXPECT_TRUE(played("battle_countdown_15"));
    EXPECT_TRUE(played("battle_timer_tick"));
    EXPECT_FLOAT_EQ(screen->timerPulse, 0.9f);

    // At 11 seconds a yellow flash, at 10 a red one with the larger pulse.
    for (int32_t left : {14, 13, 12}) timerFrame(0, left);
    timerFrame(0, 11, 0.25f);
    EXPECT_GT(screen->timerPanel.addGreen, 0);
    EXPECT_EQ(screen->timerPanel.mulGreen, 255);
    EXPECT_LT(screen->timerPanel.mulBlue, 255);
    const float yellowScale = screen->timerPanel.scale;
    timerFrame(0, 10, 0.25f);
    EXPECT_GT(screen->timerPanel.addRed, 0);
    EXPECT_EQ(screen->timerPanel.addGreen, 0);
    EXPECT_EQ(screen->timerPanel.mulGreen, screen->timerPanel.mulBlue);
    EXPECT_LT(screen->timerPanel.mulGreen, 255);
    const float pulse = BattleScreen::pulseOf(screen->timerPulse);
    EXPECT_NEAR(screen->timerPanel.scale, 1.0f + 1.2f * pulse, 1e-4f);
    EXPECT_NEAR(yellowScale, 1.0f + 0.7f * pulse, 1e-4f);

    // Once the pulse is past its first half the colour is plain again.
    timerFrame(0, 10, 0.5f);
    EXPECT_EQ(screen->timerPanel.addRed, 0);
    EXPECT_EQ(screen->timerPanel.mulBlue, 255);
}

TEST_F(BattleScreenTimersTest, TheFinalCountdownCallsOncePerCountdownBySidesStanding) {
    // Which call a starting countdown makes, by the scores of the local team and the other one.
    struct Case {
        int32_t ownScore, otherScore;
        const char* call;
    } cases[] = {{0, 2, BattleScreen::kFinalCountdownBehindSound},
                 {2, 2, BattleScreen::kFinalCountdownAheadSound},
                 {3, 1, BattleScreen::kFinalCountdownAheadSound}};
    state->gameMode = 0;
    const int32_t local = std::clamp(state->getLocalTeam(), 0, 1);
    for (const Case& c : cases) {
        screen->timerSounds.clear();
        // The first player of each side holds the side's score.
        bool given[2] = {false, false};
        for (const std::unique_ptr<BattlePlayerEntry>& entry : state->players) {
            if (entry == nullptr) {
                continue;
            }
            const int32_t side = entry->team == local ? 0 : entry->team == 1 - local ? 1 : -1;
            entry->score = side >= 0 && !given[side] ? (side == 0 ? c.ownScore : c.otherScore) : 0;
            if (side >= 0) {
                given[side] = true;
            }
        }
        ASSERT_EQ(state->getTeamScore(local), c.ownScore);
        ASSERT_EQ(state->getTeamScore(1 - local), c.otherScore);
        state->leadDeadlineTick = 0;
        screen->hud.finalCountdownVoiced = true;
        screen->updateFinalCountdownStart(*state, 0.1f);
        EXPECT_FALSE(screen->hud.finalCountdownVoiced) << "no countdown: the centre panel may speak again";
        state->leadDeadlineTick = 500;
        for (int frame = 0; frame < 3; ++frame) {
            screen->updateFinalCountdownStart(*state, 0.1f);
        }
        ASSERT_EQ(screen->timerSounds.size(), 1u) << c.ownScore << ":" << c.otherScore;
        EXPECT_EQ(screen->timerSounds[0], String(c.call));
        EXPECT_NEAR(screen->finalPhaseTime, 0.3f, 1e-4f);
        EXPECT_EQ(screen->lastFinalTick, 500);
    }
    // Outside game mode 0 the counter is never read.
    screen->timerSounds.clear();
    state->leadDeadlineTick = 0;
    screen->updateFinalCountdownStart(*state, 0.1f);
    state->gameMode = 2;
    state->leadDeadlineTick = 500;
    screen->updateFinalCountdownStart(*state, 0.1f);
    EXPECT_TRUE(screen->timerSounds.empty());
    EXPECT_FALSE(screen->finalSoundPlayed);
}

TEST_F(BattleScreenTimersTest, ThirtySecondsSpeakOnlyInTheScoreRaces) {
    timerFrame(0, 31);
    timerFrame(0, 30);
    EXPECT_TRUE(screen->timerSounds.empty());
    EXPECT_FLOAT_EQ(screen->timerPulse, 0.9f) << "the drop still pulses";

    timerFrame(25, 31);
    timerFrame(25, 30);
    EXPECT_TRUE(played("battle_thirty_seconds"));
    timerFrame(25, 31);
    timerFrame(25, 30);
    EXPECT_EQ(std::count(screen->timerSounds.begin(), screen->timerSounds.end(), String("battle_thirty_seconds")), 1)
        << "slot 1 plays once";
}

TEST_F(BattleScreenTimersTest, ALevelFirstPhaseEndsInOvertime) {
    // Game mode 5: the first phase lasts (3000 + 182) / 20 seconds; the scores are level. Its row names the
    // overtime's own call.
    const RowOffersMode offered(5, 5);
    state->gameMode = 5;
    const int32_t phase = (gameModeSettings().defaultBattleTicks + 182) / 20;
    ASSERT_EQ(state->getTeamScore(0), state->getTeamScore(1));
    state->earlierSnapshotMs = (phase - 1) * 1000;
    screen->updateTimerValues(*state);
    screen->updateTimerPanel(*state, 0.1f);
    EXPECT_EQ(screen->timerPanel.text, String("0:01"));
    EXPECT_FALSE(screen->tieFlag);
    state->earlierSnapshotMs = phase * 1000;
    screen->updateTimerValues(*state);
    EXPECT_TRUE(screen->overtimeStart);
    screen->updateTimerPanel(*state, 0.1f);
    EXPECT_TRUE(screen->tieFlag);
    EXPECT_TRUE(played("battle_overtime_start"));
    EXPECT_TRUE(played("battle_overtime_voice"));
    EXPECT_EQ(screen->resultMusic, String("battle_overtime"));
    EXPECT_FLOAT_EQ(screen->bannerTime, screen->bannerDuration);

    // A drop to 0 without the start flag (another mode) plays no overtime sound.
    BattleScreen other(*manager);
    state->gameMode = 0;
    const int32_t total = getModeDurationTicks(0) / 20;
    for (int32_t left : {1, 0}) {
        state->earlierSnapshotMs = (total - left) * 1000;
        other.updateTimerValues(*state);
        other.updateTimerPanel(*state, 0.1f);
    }
    EXPECT_TRUE(other.timerSounds.empty());

    // Mode 16 has a first phase too, but no mode row of the sample names an overtime call for it: the
    // stored start sound plays alone.
    BattleScreen unnamed(*manager);
    state->gameMode = 16;
    const int32_t phase16 = (gameModeSettings().defaultBattleTicks + 182) / 20;
    for (int32_t left : {1, 0}) {
        state->earlierSnapshotMs = (phase16 - left) * 1000;
        unnamed.updateTimerValues(*state);
        unnamed.updateTimerPanel(*state, 0.1f);
    }
    ASSERT_TRUE(unnamed.overtimeStart);
    EXPECT_EQ(unnamed.timerSounds, std::vector<String>({String("battle_overtime_start")}));
}

TEST_F(BattleScreenTimersTest, TheResultBannerPlaysTheResultMusicOnce) {
    struct Case {
        int32_t gameMode, outcome;
        const char* music;
    } cases[] = {{0, 0, "battle_victory"}, {0, 1, "battle_defeat"}, {0, 2, "battle_draw"},
                 {6, 1, "battle_victory"}, {6, 2, "battle_defeat"}};
    for (const Case& c : cases) {
        BattleScreen s(*manager);
        state->gameMode = c.gameMode;
        state->battleOutcome = c.outcome;
        s.endTimer = 1.5f;
        s.updateStatusAndMusic(*state, 0.1f);
        EXPECT_TRUE(s.resultBannerShown);
        EXPECT_FALSE(s.statusPanel.shown);
        EXPECT_EQ(s.resultMusic, String(c.music)) << c.gameMode << " " << c.outcome;
        s.resultMusic = String();
        s.updateStatusAndMusic(*state, 0.1f);
        EXPECT_TRUE(s.resultMusic.isEmpty()) << "once";
        s.endTimer = 4.5f;
        s.updateStatusAndMusic(*state, 0.1f);
        EXPECT_FALSE(s.resultBannerShown);
    }
    state->battleOutcome = -1;
}

TEST_F(BattleScreenTimersTest, StalledSnapshotsOpenTheIndicatorAfterTheViewerKindsLimit) {
    state->playing = false;
    for (int32_t kind : {0, 1}) {
        BattleScreen s(*manager);
        state->viewerKind = kind;
        const float limit = kind == 1 ? 5.0f : 1.0f;
        float t = 0.0f;
        while (s.connectionPopups == 0 && t < 10.0f) {
            s.updateConnection(*state, 0, 0, false, 0.1f);
            t += 0.1f;
        }
        EXPECT_GT(t, limit) << kind;
        EXPECT_LT(t, limit + 0.15f) << kind;
        EXPECT_EQ(s.stallTime, 0.0f);
        // A fresh link lets the stall fall slowly.
        state->playing = true;
        s.stallTime = 0.5f;
        s.updateConnection(*state, 0, 0, true, 1.0f);
        EXPECT_NEAR(s.stallTime, 0.2f, 1e-5f);
        state->playing = false;
    }
    state->viewerKind = 0;
}

TEST_F(BattleScreenTimersTest, TheLinkIsFreshWithANewSnapshotOrOneLessThanAThirdOfASecondOld) {
    state->isLocalBattle = false;
    const struct {
        int32_t lastSnapshotTick;
        float dt;
        bool fresh;
    } frames[] = {
        {10, 0.1f, true},   // a snapshot arrived
        {10, 0.1f, true},   // 0.1 s old
        {10, 0.15f, true},  // 0.25 s
        {10, 0.1f, false},  // 0.35 s: stale
        {10, 1.0f, false},  //
        {12, 2.0f, true},   // a new one, however long the frame
        {12, 0.29f, true},  //
        {12, 0.02f, false}, // 0.31 s
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        state->lastSnapshotTick = frames[i].lastSnapshotTick;
        EXPECT_EQ(screen->linkFresh(*state, frames[i].dt), frames[i].fresh) << "frame " << i;
    }
    state->isLocalBattle = true; // the battle runs here: nothing to wait for
    EXPECT_TRUE(screen->linkFresh(*state, 5.0f));
}

TEST_F(BattleScreenTimersTest, TheLatencyWindowAveragesTheLastTwoSeconds) {
    // Two seconds at 200 ms, then two at 60: after the second window only the 60 ms frames count.
    for (int32_t i = 0; i < 9; ++i) screen->updateConnection(*state, 200, 10, true, 0.25f);
    EXPECT_EQ(screen->connectionFrame, 1);
    for (int32_t i = 0; i < 9; ++i) screen->updateConnection(*state, 60, 10, true, 0.25f);
    EXPECT_EQ(screen->latencyFrames, 9);
    EXPECT_EQ(screen->latencySum, 9 * 60);
    EXPECT_EQ(screen->connectionFrame, 4);
    screen->updateConnection(*state, 60, 200, true, 0.1f);
    EXPECT_EQ(screen->connectionFrame, 1);
}

TEST_F(BattleScreenTimersTest, AGadgetPressIsHeldOnlyAfterMoreThanAFifthOfASecond) {
    EXPECT_FALSE(screen->updateGadgetHold(true, 0.1f)); // starts at 0
    EXPECT_FALSE(screen->updateGadgetHold(true, 0.1f));
    EXPECT_FALSE(screen->updateGadgetHold(true, 0.1f)); // exactly 0.2 s
    EXPECT_FALSE(manager->gadgetRangeArmed) << "a tap shows no range ring";
    EXPECT_TRUE(screen->updateGadgetHold(true, 0.05f));
    EXPECT_TRUE(manager->gadgetRangeArmed);
    EXPECT_FALSE(screen->updateGadgetHold(false, 0.1f));
    EXPECT_FALSE(manager->gadgetRangeArmed);
    EXPECT_FALSE(screen->updateGadgetHold(true, 0.5f));
    EXPECT_FLOAT_EQ(screen->gadgetHoldTime, 0.0f);
}

TEST_F(BattleScreenTimersTest, FillerBarsFollowTheScreenAndSlideWithTheIntro) {
    // A 16:9 screen 1024 wide has no bars.
    screen->placeFillerBars(30);
    EXPECT_FALSE(screen->hasFillerBars);

    BattleScreen tall(*manager);
    tall.usableWidth = 1024.0f;
    tall.usableHeight = 768.0f; // 4:3
    EXPECT_NEAR(tall.extraHeight(), ((768.0f / 1024.0f) / 0.5625f - 1.0f) * 288.0f, 1e-3f);
    tall.placeFillerBars(10);
    EXPECT_TRUE(tall.hasEdgeBars);
    EXPECT_FALSE(tall.hasSideBars) << "a narrow arena";
    EXPECT_FLOAT_EQ(tall.bottomBarOffset, -tall.extraHeight());

    BattleScreen wide(*manager);
    wide.layoutWidth = 1200.0f;
    wide.usableWidth = 1160.0f;
    wide.usableHeight = 576.0f;
    wide.leftInsetUnits = 20.0f;
    wide.rightInsetUnits = 20.0f;
    wide.placeFillerBars(21);
    EXPECT_FALSE(wide.hasSideBars) << "21 columns are not a wide arena";
    wide.placeFillerBars(22);
    ASSERT_TRUE(wide.hasSideBars);
    EXPECT_FLOAT_EQ(wide.sideBarOffset, 88.0f - 20.0f);
    wide.introDone = true;
    wide.updateEdgeBars();
    EXPECT_FLOAT_EQ(wide.leftSideBarX, 88.0f - 20.0f);
    EXPECT_FLOAT_EQ(wide.rightSideBarX, 1160.0f + 20.0f);
    // While the intro runs the bars sit 500 points per second of it further out.
    wide.introDone = false;
    state->playbackMs = 0;
    wide.updateEdgeBars();
    EXPECT_GT(wide.slideOffset, 0.0f);
    EXPECT_FLOAT_EQ(wide.leftSideBarX, 68.0f - wide.slideOffset * 500.0f);
}

TEST_F(BattleScreenTimersTest, TheRespawnCountdownShowsTheSecondsLeftMinusTwo) {
    // No local character (the own object is gone) in a mode with respawns while the battle runs.
    state->gameMode = 1;
    state->ownObjectId = -1;
    state->viewerKind = 0;
    if (state->currentSet == nullptr) state->currentSet = std::make_unique<ObjectSet>();
    state->currentSet->running = true;
    ASSERT_EQ(state->getLocalCharacter(), nullptr);
    const int32_t delay = BattleScreen::respawnDelayOf(1);
    ASSERT_GE(delay, 4);
    struct Case {
        float left;
        bool shown;
        int32_t seconds;
    } cases[] = {{3.2f, true, 2}, {2.9f, true, 1}, {2.05f, false, 0}};
    for (const Case& c : cases) {
        screen->respawnTime = c.left;
        screen->updateStatusAndMusic(*state, 0.0f);
        EXPECT_EQ(screen->statusPanel.shown, c.shown) << c.left;
        if (c.shown) {
            // The seconds go into the localized text's placeholder (the key itself without loaded texts).
            EXPECT_EQ(screen->respawnTextKey, c.seconds) << c.left;
            EXPECT_EQ(screen->statusPanel.text,
                      battleHudText("TID_HUD_RESPAWN").replace(String("<N>"), String::valueOf(c.seconds)));
        }
    }
    // The panel pops in at twice its size and settles within half a second.
    screen->respawnTime = static_cast<float>(delay);
    screen->updateStatusAndMusic(*state, 0.0f);
    EXPECT_NEAR(screen->statusPanel.scale, 2.0f, 1e-4f);
    screen->updateStatusAndMusic(*state, 0.5f);
    EXPECT_NEAR(screen->statusPanel.scale, 1.0f, 1e-3f);
    // A set that is not running shows no countdown.
    screen->respawnTime = 4.0f;
    state->currentSet->running = false;
    screen->updateStatusAndMusic(*state, 0.0f);
    EXPECT_FALSE(screen->statusPanel.shown);
}

TEST_F(BattleScreenTimersTest, TheStatusPanelSitsHigherInGameMode9) {
    screen->usableWidth = 1000.0f;
    screen->usableHeight = 600.0f;
    screen->placeBanners(1);
    EXPECT_FLOAT_EQ(screen->statusPanel.x, 500.0f);
    EXPECT_FLOAT_EQ(screen->statusPanel.y, 210.0f);
    EXPECT_FLOAT_EQ(screen->resultBannerY, 150.0f);
    screen->placeBanners(9);
    EXPECT_FLOAT_EQ(screen->statusPanel.y, 150.0f);
}

TEST_F(BattleScreenTimersTest, AStallShowsTheConnectionIndicatorWhoseTicksCountAsPaused) {
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    popups->update(PopupManager::kConnectionIndicatorSeconds + 1.0f); // whatever an earlier test left up
    ASSERT_FALSE(popups->isConnectionIndicatorVisible());
    const int shownBefore = popups->connectionIndicatorShows();
    state->viewerKind = 0;
    state->playing = false;
    for (int32_t i = 0; i < 20 && screen->connectionPopups == 0; ++i) {
        screen->updateConnection(*state, 0, 0, false, 0.1f);
    }
    ASSERT_EQ(screen->connectionPopups, 1);
    EXPECT_EQ(popups->connectionIndicatorShows(), shownBefore + 1);
    ASSERT_TRUE(popups->isConnectionIndicatorVisible());

    // The first frame with the indicator up only notes the tick; later ones add the ticks that went by,
    // and a tick that went back (a flushed buffer) adds nothing.
    struct Frame {
        int32_t displayTick;
        int32_t paused;
    } frames[] = {{100, 0}, {104, 4}, {109, 9}, {105, 9}, {107, 11}};
    for (const Frame& f : frames) {
        state->displayTick = f.displayTick;
        screen->updatePausedTicks(*state, popups->isConnectionIndicatorVisible());
        EXPECT_EQ(screen->pausedTicks, f.paused) << f.displayTick;
        EXPECT_EQ(screen->lastPauseTick, f.displayTick);
    }
    if (mode.inputSender != nullptr) {
        EXPECT_EQ(mode.inputSender->pausedTicks, 11);
    }

    // Three seconds on the indicator goes; the ticks of the hidden time do not count, and the next showing
    // starts from its own first frame.
    popups->update(PopupManager::kConnectionIndicatorSeconds - 0.5f);
    EXPECT_TRUE(popups->isConnectionIndicatorVisible());
    popups->update(0.6f);
    EXPECT_FALSE(popups->isConnectionIndicatorVisible());
    state->displayTick = 300;
    screen->updatePausedTicks(*state, popups->isConnectionIndicatorVisible());
    EXPECT_EQ(screen->lastPauseTick, -1);
    popups->showConnectionIndicator();
    state->displayTick = 400;
    screen->updatePausedTicks(*state, true);
    state->displayTick = 402;
    screen->updatePausedTicks(*state, true);
    EXPECT_EQ(screen->pausedTicks, 13);
    popups->update(PopupManager::kConnectionIndicatorSeconds + 1.0f);
    state->playing = true;
}

TEST_F(BattleScreenTimersTest, TheTopWidgetsSlideInWithTheIntroAndSettleAtTheirPlaces) {
    screen->usableHeight = 600.0f;
    struct Case {
        int32_t gameMode;
        float o;
        bool counterShown;
        float barY, waveY, mode13Y, rankY, nextY;
    } cases[] = {
        {1, 250.0f, false, -250.0f, -240.0f, -270.0f, -270.0f, 834.0f},
        {28, 250.0f, false, -250.0f, -240.0f, -270.0f, -250.0f, 834.0f},
        {11, 0.0f, false, 0.0f, 10.0f, -20.0f, -20.0f, 584.0f},
        // The snapshot counter's own place of the wave countdown is kept.
        {11, 100.0f, true, -100.0f, 25.0f, -120.0f, -120.0f, 684.0f},
    };
    for (const Case& c : cases) {
        screen->hud.modeCounterPanelShown = c.counterShown;
        screen->hud.waveCountdownPanel.y = 25.0f;
        screen->placeSlidingPanels(c.gameMode, c.o);
        EXPECT_FLOAT_EQ(screen->hud.teamBars[0].y, c.barY) << c.gameMode << " " << c.o;
        EXPECT_FLOAT_EQ(screen->hud.teamBars[1].y, c.barY);
        EXPECT_FLOAT_EQ(screen->hud.objectiveHealthBar.y, c.barY);
        EXPECT_FLOAT_EQ(screen->hud.raceScorePanelY, c.barY);
        EXPECT_FLOAT_EQ(screen->hud.nextEventPanel.y, c.barY);
        EXPECT_FLOAT_EQ(screen->hud.waveCountdownPanel.y, c.waveY);
        EXPECT_FLOAT_EQ(screen->hud.mode13Counter.y, c.mode13Y);
        EXPECT_FLOAT_EQ(screen->hud.rankPanel.y, c.rankY);
        EXPECT_FLOAT_EQ(screen->nextPlayerButtonY, c.nextY);
    }
    screen->hud.modeCounterPanelShown = false;

    // Through the frame: placed every frame of the intro, once more at its end, then left alone.
    BattleScreen s(*manager);
    s.introDone = false;
    s.hasIntroClip = true;
    s.update(0.01f);
    if (s.isIntroPlaying()) {
        EXPECT_EQ(s.slidePlacements, 1);
        EXPECT_FLOAT_EQ(s.hud.teamBars[0].y, -s.slideOffset * 500.0f);
        EXPECT_FLOAT_EQ(s.nextPlayerButtonY, s.slideOffset * 500.0f + s.usableHeight - 16.0f);
    }
    const int32_t during = s.slidePlacements;
    s.introDone = true;
    s.update(0.01f);
    EXPECT_TRUE(s.panelsSettled);
    EXPECT_EQ(s.slidePlacements, during + 1);
    EXPECT_FLOAT_EQ(s.hud.teamBars[0].y, 0.0f);
    EXPECT_FLOAT_EQ(s.nextPlayerButtonY, s.usableHeight - 16.0f);
    s.update(0.01f);
    EXPECT_EQ(s.slidePlacements, during + 1);
}

// Placing the controls counts as the intro over: the panels settle at once.
TEST_F(BattleScreenTimersTest, LayoutEditingCountsAsTheIntroDone) {
    BattleScreen s(*manager);
    s.introDone = false;
    s.hasIntroClip = true;
    s.update(0.01f);
    ASSERT_TRUE(s.isIntroPlaying());
    s.setLayoutEditing(true);
    s.update(0.01f);
    EXPECT_TRUE(s.introDone);
    EXPECT_FALSE(s.isIntroPlaying());
    EXPECT_TRUE(s.panelsSettled);
    EXPECT_FLOAT_EQ(s.panelSlide, 0.0f);
    s.setLayoutEditing(false);
}

// A mode without a target score counts as ended by score once the camera's mode rules hold a focus
// point; before that, and while the battle runs, the timer shows the plain elapsed time.
TEST_F(BattleScreenTimersTest, AModeWithoutATargetEndsByScoreOnceItsRulesHoldAFocus) {
    state->gameMode = 7;
    ASSERT_LT(BattleHudFrame::of(*state, true).targetScore, 1);
    ASSERT_EQ(state->getTeamScore(0), state->getTeamScore(1));
    struct Case {
        int32_t outcome;
        float focusX;
        bool ended;
    } cases[] = {{0, -1.0f, false}, {0, -0.1f, false}, {0, 0.0f, true}, {1, 240.0f, true}, {-1, 240.0f, false}};
    const float kept = manager->modeFocus[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focusX);
        BattleScreen s(*manager);
        state->battleOutcome = c.outcome;
        manager->modeFocus[0] = c.focusX;
        s.updateTimerValues(*state);
        EXPECT_EQ(s.endedByScore, c.ended) << c.outcome;
    }
    manager->modeFocus[0] = kept;
    state->battleOutcome = -1;
}

// The end music of the modes whose last phase has a side about to win comes from the mode row: its first
// column while the own side holds the flag, its second while the other side does; the battle's own music
// comes back once neither does.
TEST_F(BattleScreenTimersTest, TheEndMusicComesFromTheModeRowBySide) {
    const RowOffersMode offered(5, 5);
    const Table48Data* row = findTable48ByGameMode(5);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(row->getText14().isEmpty());
    ASSERT_NE(row->getText14(), row->getText15());
    state->gameMode = 5;
    state->battleOutcome = -1;
    const int32_t team = std::max(state->getLocalTeam(), 0);
    struct Case {
        bool flagA, flagB;
        String music;
    } cases[] = {{team == 0, team == 1, row->getText14()}, {team == 1, team == 0, row->getText15()}};
    for (const Case& c : cases) {
        BattleScreen s(*manager);
        s.musicStarted = true;
        s.battleMusicRow = BattleScreen::battleMusicFor(*state);
        s.updateStatusAndMusic(*state, 0.1f); // neither flag: the battle's music, then the flags are watched
        EXPECT_TRUE(s.endMusicPending);
        s.hud.teamFlagA = c.flagA;
        s.hud.teamFlagB = c.flagB;
        s.updateStatusAndMusic(*state, 0.1f);
        EXPECT_EQ(s.resultMusic, c.music);
        EXPECT_FALSE(s.endMusicPending);
        s.hud.teamFlagA = s.hud.teamFlagB = false;
        s.updateStatusAndMusic(*state, 0.1f);
        EXPECT_EQ(s.resultMusic, s.battleMusicRow != nullptr ? s.battleMusicRow->getName() : String());
    }
}

// The battle music: the event music on its location while the global event setting is 1, else the mode
// row's battle music, else the location's own music.
TEST_F(BattleScreenTimersTest, TheBattleMusicIsTheEventsThenTheModesThenTheLocations) {
    auto* event = const_cast<Table03Data*>(Table03Data::findInTable3(BattleScreen::kEventMusicSetting));
    ASSERT_NE(event, nullptr);
    const Table47Data* night = findInTable47(String(BattleScreen::kEventMusicLocation), nullptr);
    const Table47Data* meadow = findInTable47(String("meadow"), nullptr);
    ASSERT_NE(night, nullptr);
    ASSERT_NE(meadow, nullptr);
    ASSERT_NE(night->music.get(), nullptr);
    const Table48Data* duel = getTable48Row(0);
    ASSERT_NE(duel, nullptr);
    ASSERT_FALSE(duel->getBattleMusic().isEmpty());
    const int32_t shipped = event->intValue;
    struct Case {
        const Table47Data* location;
        int32_t setting, gameMode;
        String music;
    } cases[] = {
        {night, 1, 0, String(BattleScreen::kEventMusicRow)},
        {night, 0, 0, duel->getBattleMusic()},
        {meadow, 1, 0, duel->getBattleMusic()},
        {night, 0, 30, night->music.get()->getName()}, // a mode without a row
        {night, 2, 30, night->music.get()->getName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music.c_str());
        ClientBattleState shown;
        shown.locationRow = c.location;
        shown.gameMode = c.gameMode;
        event->intValue = c.setting;
        const GameData* music = BattleScreen::battleMusicFor(shown);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->getName(), c.music);
    }
    event->intValue = shipped;
    ClientBattleState bare;
    bare.gameMode = 30;
    EXPECT_EQ(BattleScreen::battleMusicFor(bare), nullptr);
}

// A battle whose event row names another mode row than the one offering its game mode (meadow_map names
// duel) reads that row for its mode music, its overtime call and its end music, the same row the tile build
// takes its flag from.
TEST_F(BattleScreenTimersTest, TheEventRowsModeRowGivesTheMusicAndTheCalls) {
    const RowOffersMode offered(5, 5); // knockout offers mode 5: end music mode_leading / mode_trailing
    const GameData* entry = DataTables::findInTable(String("meadow_map"), 15, nullptr);
    const Table48Data* duel = getTable48Row(0);
    const Table48Data* knockout = findTable48ByGameMode(5);
    const Table47Data* meadow = findInTable47(String("meadow"), nullptr);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(duel, nullptr);
    ASSERT_NE(knockout, nullptr);
    ASSERT_NE(meadow, nullptr);
    ASSERT_NE(meadow->music.get(), nullptr);
    ASSERT_NE(duel->getText14(), knockout->getText14());
    ASSERT_EQ(findTable48ByGameMode(16), nullptr);
    ASSERT_FALSE(duel->getOvertimeSound().isEmpty());
    struct Case {
        const char* what;
        const GameData* eventRow;
        const Table48Data* modeRow;
    } cases[] = {{"the row offering the game mode", nullptr, knockout}, {"the event row's mode row", entry, duel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState shown;
        shown.locationRow = meadow;
        shown.gameMode = 5;
        shown.setEventRow(c.eventRow);
        ASSERT_EQ(shown.getModeRow(), c.modeRow);
        // The mode's music: duel names its own, knockout none (the location's then).
        const GameData* music = BattleScreen::battleMusicFor(shown);
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->getName(), c.modeRow->getBattleMusic().isEmpty() ? meadow->music.get()->getName()
                                                                          : c.modeRow->getBattleMusic());
    }

    // The end music while the own side holds the flag: the event's row's first column.
    state->setEventRow(entry);
    state->gameMode = 5;
    state->battleOutcome = -1;
    const int32_t team = std::max(state->getLocalTeam(), 0);
    screen->musicStarted = true;
    screen->updateStatusAndMusic(*state, 0.1f);
    ASSERT_TRUE(screen->endMusicPending);
    screen->hud.teamFlagA = team == 0;
    screen->hud.teamFlagB = team == 1;
    screen->updateStatusAndMusic(*state, 0.1f);
    EXPECT_EQ(screen->resultMusic, duel->getText14());

    // Mode 16's first phase ends level: no row offers the mode, the event's row names the call.
    BattleScreen overtime(*manager);
    overtime.introDone = true;
    state->gameMode = 16;
    const int32_t phase = (gameModeSettings().defaultBattleTicks + 182) / 20;
    for (int32_t left : {1, 0}) {
        state->earlierSnapshotMs = (phase - left) * 1000;
        overtime.updateTimerValues(*state);
        overtime.updateTimerPanel(*state, 0.1f);
    }
    ASSERT_TRUE(overtime.overtimeStart);
    EXPECT_EQ(overtime.timerSounds,
              std::vector<String>({String("battle_overtime_start"), duel->getOvertimeSound()}));
}

// In the game modes whose sets start and stop, once no intro is left, the frame opens the manager's
// controls exactly while the own character is in a running set and not appearing; other modes leave them.
// Without an own character the manager's aim ids are reset.
TEST_F(BattleScreenTimersTest, InTheModesWithSetsTheControlsFollowTheOwnCharacter) {
    ClientCharacterObject* own = untilOwnCharacter();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(state->currentSet, nullptr);
    ASSERT_EQ(screen->introClip, nullptr);
    const int32_t gameMode = state->gameMode, ownId = state->ownObjectId, moveState = own->moveState;
    struct Case {
        int32_t gameMode;
        bool running;
        int32_t moveState;
        bool present, controls;
    } cases[] = {
        {5, true, 0, true, true},   {5, false, 0, true, false}, {22, true, 4, true, false},
        {23, true, 1, true, true},  {23, true, 0, false, false},
        {1, false, 4, true, true}, // another mode: left as it was (open)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameMode * 100 + c.moveState * 10 + (c.running ? 1 : 0));
        state->gameMode = c.gameMode;
        state->currentSet->running = c.running;
        own->moveState = c.moveState;
        state->ownObjectId = c.present ? ownId : -1;
        manager->controlsEnabled = true;
        manager->aimTouchId = 5;
        screen->update(0.05f);
        EXPECT_EQ(manager->controlsEnabled, c.controls);
        EXPECT_EQ(manager->aimTouchId, c.present ? 5 : -1);
    }
    state->gameMode = gameMode;
    state->currentSet->running = true;
    state->ownObjectId = ownId;
    own->moveState = moveState;
    manager->controlsEnabled = true;
}

} // namespace
} // namespace ql::test
