#include <gtest/gtest.h>

#include "net/MessageManager.h"

#include "app/CodedBreadcrumbs.h"
#include "app/EventTracker.h"
#include "app/ListUpdateState.h"
#include "app/ReplayViewFlag.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "SampleDataTest.h"
#include "StageImageSupport.h"
#include "battle/Battle.h"
#include "battle/GameModes.h"
#include "battle/BattleReplay.h"
#include "battle/LocalBattle.h"
#include "app/ModeManager.h"
#include "battle_view/state/BattleMessageHandler.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/BitStream.h"
#include "core/Log.h"
#include "net/BattleSetup.h"
#include "net/CatalogueMessage.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFile.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"

// A replay watched on the device: the battle is sought through by stepping it ahead or running it again from
// its start, and the screen's seek panels follow what can be sought.

namespace ql::test {
namespace {

// The FNV-1a 64 hash of each tick's snapshot bytes.
struct TickHashes final : BattleListener {
    std::map<int32_t, uint64_t> byTick;
    void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) override {
        uint64_t hash = 14695981039346656037ull;
        stream->reset();
        for (size_t i = 0; i < stream->getLength(); ++i) {
            hash ^= stream->getBuffer()[i];
            hash *= 1099511628211ull;
        }
        byTick[tick] = hash;
    }
};

LocalBattleOptions replayOptions() {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    options.maxTicks = 600;
    options.humanPlayer = 0; // steered by the kept moves below
    return options;
}

// One step as a battle that plays does it: the kept commands of a tick passed before, then the step.
void playStep(Battle& battle, BattleReplayLog& log) {
    log.queueRecorded(battle);
    battle.beginInputFrame();
    battle.runTicks(1);
    log.stepped(battle.getTick());
}

class ReplaySeekTest : public SampleDataTest {};

TEST_F(ReplaySeekTest, ASoughtBattleGivesTheFirstRunsSnapshotsFromEveryTarget) {
    const LocalBattleOptions options = replayOptions();
    LocalBattleSetup setup;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, setup, result));
    TickHashes first;
    setup.battle->isLocal = true;
    setup.battle->setListener(&first);
    // The first run: the player's moves at three ticks (after the intro, when characters may move).
    BattleReplayLog log;
    for (int32_t tick = 0; tick < 500; ++tick) {
        if (tick == 200 || tick == 201 || tick == 320) {
            BattleInputCommand move;
            move.kind = 2;
            move.x = 400 + tick;
            move.y = 900 - tick;
            move.tick = tick;
            ASSERT_TRUE(setup.battle->queueCommands(0, {move}));
            log.record(tick, 0, {move});
        }
        playStep(*setup.battle, log);
    }
    ASSERT_EQ(log.entries().size(), 3u);
    const TileKindSet* kinds = setup.kinds.get();
    ObjectRowCache* rows = setup.rows.get();

    TickHashes again;
    std::vector<std::unique_ptr<Battle>> retired;
    struct Case {
        int32_t target, reached;
        bool rebuilt;
    };
    // Back over the kept moves, forward past them, back to the start, and past the end (held to its last tick).
    const Case cases[] = {{150, 150, true}, {330, 330, false}, {0, 0, true}, {5000, 599, false}};
    size_t rebuilds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Battle* before = setup.battle.get();
        setup.battle->setListener(&again);
        ASSERT_TRUE(seekReplayBattle(options, setup, log, c.target, retired, [](Battle& b) { b.isLocal = true; }));
        rebuilds += c.rebuilt ? 1 : 0;
        EXPECT_EQ(setup.battle.get() != before, c.rebuilt);
        EXPECT_EQ(retired.size(), std::min(rebuilds, kRetiredBattlesKept));
        EXPECT_EQ(setup.battle->getTick(), c.reached);
        EXPECT_EQ(&setup.battle->getListener(), &again); // the view keeps hearing the battle
        // The arena's rows and kinds are the first battle's: the shown cells point at them.
        EXPECT_EQ(setup.kinds.get(), kinds);
        EXPECT_EQ(setup.rows.get(), rows);
        // The frame clock goes on from the sought tick: the next frame's tick is due at once.
        EXPECT_EQ(setup.battle->ticksDue(0.05f), 1);
        again.byTick.clear();
        for (int32_t i = 0; i < 10 && setup.battle->getTick() < 500; ++i) {
            playStep(*setup.battle, log);
        }
        for (const auto& [tick, hash] : again.byTick) {
            ASSERT_EQ(first.byTick.count(tick), 1u) << tick;
            EXPECT_EQ(hash, first.byTick[tick]) << "tick " << tick;
        }
        // No snapshot of a stepped-over tick reached the view.
        EXPECT_TRUE(again.byTick.empty() || again.byTick.begin()->first == c.reached);
    }
    // Run on from the start: the kept moves are played again at their ticks, so the snapshots stay the same.
    setup.battle->setListener(&again);
    ASSERT_TRUE(seekReplayBattle(options, setup, log, 190, retired, [](Battle& b) { b.isLocal = true; }));
    EXPECT_EQ(retired.size(), kRetiredBattlesKept); // the third replaced battle let the first go
    again.byTick.clear();
    while (setup.battle->getTick() < 400) {
        playStep(*setup.battle, log);
    }
    ASSERT_EQ(again.byTick.size(), 210u);
    for (const auto& [tick, hash] : again.byTick) {
        EXPECT_EQ(hash, first.byTick[tick]) << "tick " << tick;
    }
    for (auto& battle : retired) {
        battle->setListener(nullptr);
    }
}

TEST_F(ReplaySeekTest, AKeptCommandIsNotKeptTwiceNorForAPassedTick) {
    BattleReplayLog log;
    BattleInputCommand move;
    move.kind = 2;
    log.record(10, 0, {move});
    log.record(12, 0, {});
    log.stepped(40);
    log.record(20, 0, {move}); // played again from the recording: not new
    log.record(40, 1, {move});
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].tick, 10);
    EXPECT_EQ(log.entries()[1].tick, 40);
    EXPECT_EQ(log.entries()[1].player, 1);
    EXPECT_EQ(log.furthestTick(), 40);
}

// A replay in the battle mode: recorded first, then watched; the screen's seek buttons go through the input
// queue to the battle on the device, which answers them.
class ReplayModeTest : public SampleDataTest {
protected:
    void SetUp() override {
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 900;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        ASSERT_TRUE(mode.startReplay());
        ASSERT_TRUE(mode.loadUntilReady());
        ASSERT_NE(mode.controller, nullptr);
        ASSERT_NE(mode.controller->battleScreen, nullptr);
    }
    void TearDown() override { mode.leave(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            mode.update(time += 0.05f, 0.05f);
        }
    }
    // Frames until the view shows a tick at or after tick (at most n frames).
    bool showUntil(int32_t tick, int n = 600) {
        for (int i = 0; i < n; ++i) {
            if (mode.battleState->playing && mode.battleState->displayTick >= tick) {
                return true;
            }
            frames(1);
        }
        return false;
    }
    // Frames until the view shows a tick from tick to 20 ticks after it (at most n frames).
    bool showNear(int32_t tick, int n = 200) {
        for (int i = 0; i < n; ++i) {
            const int32_t shown = mode.battleState->displayTick;
            if (mode.battleState->playing && shown >= tick && shown <= tick + 20) {
                return true;
            }
            frames(1);
        }
        return false;
    }

    BattleMode mode;
    float time = 0.0f;
};

TEST_F(ReplayModeTest, TheSeekButtonsTakeTheBattleAndTheViewToTheSoughtTick) {
    ClientBattleState& state = *mode.battleState;
    BattleScreen& screen = *mode.controller->battleScreen;
    EXPECT_EQ(state.viewerKind, 2);
    EXPECT_EQ(state.replayEndTick, 900); // the recording ran to the tick limit
    EXPECT_FALSE(mode.startReplay());    // once, before the battle runs
    ASSERT_TRUE(showUntil(250));
    struct Case {
        int32_t tag;
        int32_t from;  // the shown tick the press is made at
        int32_t delta; // the tick the battle goes to, from the shown one (0: the game mode's first)
        bool back;
    };
    const Case cases[] = {
        {BattleScreen::kSeekButtons + 1, 250, 600, false}, // +600, held 100 ticks before the end: 800
        {BattleScreen::kSeekButtons + 2, 0, -200, true},   // -200
        {BattleScreen::kSeekButtons + 3, 0, 0, true},      // -600: not before the game mode's first tick
        {BattleScreen::kSeekButtons, 0, 200, false},       // +200
    };
    int32_t answered = 0, back = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        frames(25); // the last request has decayed
        const int32_t shown = state.displayTick;
        const int32_t expected = c.delta == 0 ? BattleScreen::seekStartTick(state.gameMode)
                                              : std::min(shown + c.delta, state.replayEndTick - 100);
        screen.onButtonPressed(c.tag);
        EXPECT_EQ(screen.seekRequestPending, 1.0f);
        frames(2); // the input goes out, the battle answers it
        EXPECT_EQ(mode.seeksAnswered, ++answered);
        back += c.back ? 1 : 0;
        EXPECT_EQ(mode.seeksBack, back);
        EXPECT_NEAR(mode.lastSeekTick, expected, 1);
        EXPECT_EQ(mode.localBattle->retired.size(), std::min(static_cast<size_t>(back), kRetiredBattlesKept));
        ASSERT_TRUE(showNear(mode.lastSeekTick)); // the view shows the sought tick, not the old one
        EXPECT_EQ(state.battleOutcome, -1);
    }
    // The sought replay plays on to its end and gets its outcome there.
    EXPECT_EQ(mode.arenaMap(), &mode.deviceBattle()->getTileMap());
    for (int i = 0; i < 1200 && !mode.isFinished(); ++i) {
        frames(1);
    }
    EXPECT_TRUE(mode.isFinished());
    EXPECT_GE(mode.deviceBattle()->getTick(), 899);
}

TEST_F(ReplayModeTest, AWatchedLiveBattleAndASeekDuringARequestAreNotAnswered) {
    ClientBattleState& state = *mode.battleState;
    BattleScreen& screen = *mode.controller->battleScreen;
    ASSERT_TRUE(showUntil(250));
    // A press while a request is pending asks nothing.
    screen.seekRequestPending = 0.5f;
    screen.onButtonPressed(BattleScreen::kSeekButtons);
    frames(2);
    EXPECT_EQ(mode.seeksAnswered, 0);
    // A spectator of a live battle (viewer kind 1) cannot move the battle: its seek input is no seek here.
    state.viewerKind = 1;
    screen.seekRequestPending = 0.0f;
    const int32_t tick = mode.deviceBattle()->getTick();
    EXPECT_TRUE(screen.seekBy(200));
    frames(2);
    EXPECT_EQ(mode.seeksAnswered, 0);
    EXPECT_FALSE(mode.seekDeviceBattle(tick + 100));
    EXPECT_LE(mode.deviceBattle()->getTick(), tick + 3);
    state.viewerKind = 2;
}

// The kills of the ticks a seek passes over reach no snapshot: the players' streaks go on from the
// battle's own, and no star shows until the next kill.
TEST_F(ReplayModeTest, ASeekTakesThePlayersStreaksFromTheBattle) {
    ClientBattleState& state = *mode.battleState;
    ASSERT_TRUE(showUntil(250));
    for (auto& entry : state.players) {
        if (entry == nullptr) continue;
        entry->killStreak = 7;
        entry->starCount = 5;
        entry->starTick = state.displayTick;
    }
    ASSERT_TRUE(mode.seekDeviceBattle(100));
    int32_t checked = 0;
    for (const BattlePlayer* p : mode.deviceBattle()->playerList()) {
        const BattlePlayerEntry* entry = p != nullptr ? state.player(p->index) : nullptr;
        if (entry == nullptr) continue;
        EXPECT_EQ(entry->killStreak, p->statValue(kStatKillStreak, 0)) << p->index;
        EXPECT_EQ(entry->starCount, 0);
        EXPECT_EQ(entry->starTick, -1);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The seek panels drawn from the battle layout, for a replay.
class SeekPanelTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(BattleScreen::kLayoutFile) ||
                    loadResourceFileNow(BattleScreen::kLayoutFile));
        state->viewerKind = 2;
        state->replayEndTick = 3000;
        screen = std::make_unique<BattleScreen>(*manager);
        ASSERT_TRUE(screen->buildLayout(findClipFile(BattleScreen::kLayoutFile), nullptr));
    }
    void TearDown() override {
        screen.reset();
        state->viewerKind = 0;
        PlayerDeviceBattleTest::TearDown();
    }
    const BattleScreen::ScreenButton* button(int32_t tag) const {
        for (const BattleScreen::ScreenButton& b : screen->taggedParts) {
            if (b.tag == tag) {
                return &b;
            }
        }
        return nullptr;
    }
    std::unique_ptr<BattleScreen> screen;
};

TEST_F(SeekPanelTest, TheThreePanelsStandAtTheBottomWithTheirFourButtonsInside) {
    ASSERT_NE(screen->seekForwardPanel, nullptr);
    ASSERT_NE(screen->seekBackPanel, nullptr);
    ASSERT_NE(screen->seekProgressPanel, nullptr);
    const float u = screen->usableWidth, v = screen->usableHeight;
    EXPECT_EQ(screen->seekForwardPanel->getX(), u);
    EXPECT_EQ(screen->seekBackPanel->getX(), 0.0f);
    EXPECT_EQ(screen->seekProgressPanel->getX(), u * 0.5f);
    for (const MovieClip* panel : {screen->seekForwardPanel.get(), screen->seekBackPanel.get(), screen->seekProgressPanel.get()}) {
        EXPECT_EQ(panel->getY(), v);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->getParent(), &screen->layer);
    }
    EXPECT_TRUE(screen->seekForwardPanel->isInteractive());
    EXPECT_FALSE(screen->seekProgressPanel->isInteractive());
    EXPECT_FALSE(screen->seekProgressPanel->getChildByName("seek_marker")->isVisible());
    ASSERT_NE(screen->seekProgressBar, nullptr);
    ASSERT_NE(screen->seekProgressFrame, nullptr);
    // Each button wraps its named child where it stood, inside its own panel.
    const struct {
        int32_t tag;
        const MovieClip* panel;
        float x;
    } buttons[] = {{7001, screen->seekForwardPanel.get(), -150.0f}, {7002, screen->seekForwardPanel.get(), -60.0f},
                   {7003, screen->seekBackPanel.get(), 150.0f},     {7004, screen->seekBackPanel.get(), 60.0f}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.tag);
        const BattleScreen::ScreenButton* found = button(b.tag);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->sprite->getParent(), b.panel);
        EXPECT_EQ(found->sprite->getX(), b.x);
        EXPECT_EQ(found->sprite->getY(), -60.0f);
        EXPECT_EQ(found->clip->getParent(), found->sprite.get());
    }
    // The shown panels answer touches at their buttons, in the screen's space; a hidden panel does not.
    screen->introDone = true;
    state->displayTick = 1000;
    screen->updateSeekPanels(*state, 0.05f);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(screen->seekButtonCentre(7004, x, y));
    EXPECT_NEAR(x, 60.0f, 1.0f);
    EXPECT_EQ(screen->buttonAt(x, y), 7004);
    ASSERT_TRUE(screen->seekButtonCentre(7001, x, y));
    EXPECT_NEAR(x, u - 150.0f, 1.0f);
    EXPECT_EQ(screen->buttonAt(x, y), 7001);
    screen->seekForwardPanel->setVisible(false);
    EXPECT_EQ(screen->buttonAt(x, y), 0);
    EXPECT_FALSE(screen->seekButtonCentre(7001, x, y));
}

// A button's child that the panel does not hold (never there, or already taken into its button) is
// reported by its name, and no button is made.
TEST_F(SeekPanelTest, AMissingChildOfAButtonIsReportedByName) {
    ASSERT_NE(screen->seekForwardPanel, nullptr);
    const LoggedLines log;
    const size_t parts = screen->taggedParts.size();
    const int32_t children = screen->seekForwardPanel->getNumChildren();
    for (const char* name : {"no_such_child", "seek_forward_short"}) {
        SCOPED_TRACE(name);
        const int errors = getErrorCount();
        EXPECT_EQ(screen->createChildButton(*screen->seekForwardPanel, name, 7001), nullptr);
        EXPECT_EQ(getErrorCount(), errors + 1);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find(name), std::string::npos) << log.lines.back();
    }
    EXPECT_EQ(screen->taggedParts.size(), parts);
    EXPECT_EQ(screen->seekForwardPanel->getNumChildren(), children);
}

TEST_F(SeekPanelTest, ThePanelsFadeOutAfterFiveIdleSecondsAndOnlyOnceTheIntroIsOver) {
    const struct {
        float idle, alpha;
    } fades[] = {{0.0f, 1.0f}, {4.99f, 1.0f}, {5.0f, 1.0f}, {5.25f, 0.75f}, {5.9f, 0.1f}, {6.0f, 0.0f}, {60.0f, 0.0f}};
    for (const auto& f : fades) {
        EXPECT_NEAR(BattleScreen::seekPanelAlphaAfter(f.idle), f.alpha, 1e-5f) << f.idle;
    }
    // While the intro plays the idle time stands still and the panels stay hidden.
    screen->introDone = false;
    screen->seekPanelIdleTime = 0.0f;
    screen->updateSeekPanels(*state, 1.0f);
    EXPECT_EQ(screen->seekPanelIdleTime, 0.0f);
    EXPECT_FALSE(screen->seekForwardPanel->isVisible());
    screen->introDone = true;
    struct Step {
        float dt;
        bool shown;
        float alpha;
    };
    const Step steps[] = {{1.0f, true, 1.0f}, {4.5f, true, 0.5f}, {0.4f, true, 0.1f}, {0.2f, false, 0.0f}};
    for (const Step& s : steps) {
        screen->updateSeekPanels(*state, s.dt);
        SCOPED_TRACE(screen->seekPanelIdleTime);
        for (const MovieClip* panel :
             {screen->seekForwardPanel.get(), screen->seekBackPanel.get(), screen->seekProgressPanel.get()}) {
            EXPECT_EQ(panel->isVisible(), s.shown);
            EXPECT_NEAR(panel->getAlpha(), s.alpha, 0.01f);
        }
        if (screen->nextPlayerButton != nullptr) {
            EXPECT_NEAR(screen->nextPlayerButton->getAlpha(), s.alpha, 0.01f);
        }
    }
    // A press shows them again at once.
    screen->onButtonPressed(BattleScreen::kNextWatchedButton);
    screen->updateSeekPanels(*state, 0.05f);
    EXPECT_TRUE(screen->seekBackPanel->isVisible());
    EXPECT_EQ(screen->seekPanelAlpha, 1.0f);
}

TEST_F(SeekPanelTest, APanelThatCannotSeekIsDimmedAndItsButtonsHide) {
    screen->introDone = true;
    struct Case {
        float pending;
        int32_t outcome, displayTick;
        bool canSeek, canSeekForward;
    };
    const Case cases[] = {
        {0.0f, -1, 1000, true, true},   {0.0f, -1, 2899, true, true},  {0.0f, -1, 2900, true, false},
        {0.3f, -1, 1000, false, false}, {0.0f, 0, 1000, false, false}, {0.0f, 2, 200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pending << "/" << c.outcome << "/" << c.displayTick);
        screen->seekRequestPending = c.pending;
        state->battleOutcome = c.outcome;
        state->displayTick = c.displayTick;
        screen->seekPanelIdleTime = 0.0f;
        screen->updateSeekPanels(*state, 0.0f);
        EXPECT_EQ(screen->canSeek, c.canSeek);
        EXPECT_EQ(screen->canSeekForward, c.canSeekForward);
        EXPECT_EQ((screen->seekForwardPanel->getFlags() & RenderFlag::kDisabled) != 0, !c.canSeekForward);
        EXPECT_EQ((screen->seekBackPanel->getFlags() & RenderFlag::kDisabled) != 0, !c.canSeek);
        for (int32_t tag = 7001; tag <= 7004; ++tag) {
            EXPECT_EQ(button(tag)->sprite->isVisible(), tag <= 7002 ? c.canSeekForward : c.canSeek) << tag;
        }
    }
    state->battleOutcome = -1;
}

TEST_F(SeekPanelTest, TheProgressBarGrowsFromTheLeftWithThePlayedShare) {
    // The share from the game mode's first tick to the replay's end, never below 0.01 nor above 1; a replay
    // without a span shows the least.
    const struct {
        int32_t shown, start, end;
        float share;
    } shares[] = {{182, 182, 3000, 0.01f}, {1591, 182, 3000, 0.5f}, {3000, 182, 3000, 1.0f}, {0, 182, 3000, 0.01f},
                  {5000, 182, 3000, 1.0f}, {500, 182, 182, 0.01f},  {500, 182, 0, 0.01f},   {608, 108, 1108, 0.5f}};
    for (const auto& s : shares) {
        EXPECT_NEAR(BattleScreen::seekProgressShare(s.shown, s.start, s.end), s.share, 1e-4f)
            << s.shown << " of " << s.start << ".." << s.end;
    }
    EXPECT_EQ(BattleScreen::seekStartTick(12), 108);
    EXPECT_EQ(BattleScreen::seekStartTick(13), 108);
    EXPECT_EQ(BattleScreen::seekStartTick(1), 182);
    screen->introDone = true;
    state->gameMode = 1;
    screen->updateSeekPanels(*state, 0.0f); // shown: the frame's width can be measured
    ASSERT_TRUE(screen->seekProgressPanel->isVisible());
    EXPECT_FALSE(screen->seekProgressMarker->isVisible());
    const float w = screen->seekProgressFrame->getWidth();
    EXPECT_NEAR(w, 400.0f, 1.0f);
    for (const float share : {0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(share);
        state->displayTick = 182 + static_cast<int32_t>(share * (3000 - 182));
        screen->updateSeekPanels(*state, 0.0f);
        EXPECT_NEAR(screen->seekProgress, share, 0.001f);
        EXPECT_NEAR(screen->seekProgressBar->getScaleX(), share, 0.001f);
        EXPECT_NEAR(screen->seekProgressBar->getX(), (1.0f - share) * w * -0.5f, 0.5f);
        // The bar's left end stays on the frame's.
        const QuadRect bar = screen->seekProgressBar->getBoundsIn(screen->seekProgressPanel.get());
        const QuadRect frame = screen->seekProgressFrame->getBoundsIn(screen->seekProgressPanel.get());
        EXPECT_NEAR(bar.left, frame.left, 1.0f);
    }
}

TEST_F(SeekPanelTest, TheDrawnPanelsShowTheirButtonsAndThePlayedShareOfTheBar) {
    auto device = makeGlDevice();
    QL_REQUIRE_GL(device);
    screen->introDone = true;
    state->gameMode = 1;
    state->displayTick = 182 + (3000 - 182) / 2; // half played
    screen->updateSeekPanels(*state, 0.0f);
    // Only the seek panels, drawn on a 1024 x 576 screen.
    std::vector<std::pair<DisplayObject*, bool>> shown;
    for (int i = 0; i < screen->layer.getNumChildren(); ++i) {
        DisplayObject* child = screen->layer.getChildAt(i);
        shown.push_back({child, child->isVisible()});
        const bool seek = child == screen->seekForwardPanel.get() || child == screen->seekBackPanel.get() ||
                          child == screen->seekProgressPanel.get();
        if (!seek) {
            child->setVisible(false);
        }
    }
    Stage stage;
    stage.root().addChild(&screen->layer);
    const RgbaImage image = drawStageImage(device, stage, 1024, 576);
    stage.root().removeChild(&screen->layer);
    for (const auto& [child, visible] : shown) {
        child->setVisible(visible);
    }
    ASSERT_EQ(image.pixels.size(), 1024u * 576u * 4u);
    const auto at = [&image](int x, int y) {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The bar's fill (yellow) over the left half of its frame, none over the right half; the four buttons
    // where they stand (their grey-blue), nothing between them at the middle of the screen.
    const auto bar = at(412, 576 - 47), past = at(612, 576 - 47);
    EXPECT_GT(bar[0], 150);
    EXPECT_GT(bar[1], 120);
    EXPECT_LT(bar[2], 100);
    EXPECT_LT(past[0], 60);
    for (const int x : {1024 - 150, 1024 - 60, 150, 60}) {
        const auto button = at(x, 576 - 70);
        SCOPED_TRACE(x);
        EXPECT_GT(button[2], 40);
        EXPECT_GT(button[2], button[0]);
    }
    const auto middle = at(512, 300);
    EXPECT_EQ(middle[0] + middle[1] + middle[2], 0);
}

TEST_F(SeekPanelTest, APlayedBattleHasNoSeekPanels) {
    state->viewerKind = 0;
    BattleScreen played(*manager);
    ASSERT_TRUE(played.buildLayout(findClipFile(BattleScreen::kLayoutFile), nullptr));
    EXPECT_EQ(played.seekForwardPanel, nullptr);
    EXPECT_EQ(played.seekBackPanel, nullptr);
    EXPECT_EQ(played.seekProgressPanel, nullptr);
    for (const BattleScreen::ScreenButton& b : played.taggedParts) {
        EXPECT_TRUE(b.tag < 7001 || b.tag > 7004) << b.tag;
    }
}

TEST_F(ReplaySeekTest, TheBattleStartsViewModeMakesTheBattleWatchedOrASoughtReplay) {
    BattleMode::registerMode();
    ModeManager modes;
    BattleMessageHandler handler([&modes] { return &modes; });
    const int32_t gameMode = localBattleModes().front();
    LocalBattleOptions options;
    options.mode = gameMode;
    LocalBattleSetup arena;
    LocalBattleResult result;
    ASSERT_TRUE(prepareLocalBattle(options, arena, result)) << result.error;
    struct Case {
        int64_t viewMode, endTick;
        int32_t viewerKind, replayEndTick;
    };
    // A played battle, a live one watched, a replay with its last tick (held to the input tick range), and
    // an unknown view mode, played.
    const Case cases[] = {{0, 900, 0, 0}, {1, 900, 1, 0}, {2, 900, 2, 900}, {2, 99999, 2, 32767}, {7, 900, 0, 0}};
    // A watched battle leaves breadcrumb code 2; a played one is recorded as a battle start.
    static std::vector<int> breadcrumbs;
    breadcrumbs.clear();
    setCodedBreadcrumbSink([](int code) { breadcrumbs.push_back(code); });
    destroyEventTracker();
    EventTracker& tracker = createEventTracker(true);
    int expectedEvents = tracker.eventsReported();
    std::vector<int> expectedBreadcrumbs;
    // The message manager takes the battle's kind (its game mode); the battle its start tick.
    MessageManager messages{nullptr};
    MessageManager* previousMessages = MessageManager::global();
    MessageManager::setGlobal(&messages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewMode);
        auto start = makeCatalogueMessage(kBattleStartType);
        ASSERT_NE(start, nullptr);
        messages.battleKind = -1;
        start->fields().setNumber("a1", gameMode);
        start->fields().setNumber("a4", 40 + c.viewMode);
        start->fields().setNumber("b1", c.viewMode);
        start->fields().setNumber("b2", c.endTick);
        for (int32_t i = 0; i < arena.battle->getPlayerCount(); ++i) {
            appendBattleStartParticipant(*start).setupId = LongId(0, i + 1);
        }
        MessagePtr message(start.release());
        // Watching clears the list-update watch; a played battle keeps it running.
        ListUpdateState::instance().active = true;
        ASSERT_TRUE(handler.handle(message));
        BattleMode* mode = handler.currentBattle();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(ListUpdateState::instance().active, c.viewerKind == 0);
        ListUpdateState::instance().reset();
        EXPECT_EQ(mode->battleState->viewerKind, c.viewerKind);
        EXPECT_EQ(mode->battleState->replayEndTick, c.replayEndTick);
        EXPECT_EQ(mode->battleState->startTick, 40 + c.viewMode);
        EXPECT_EQ(messages.battleKind, gameMode);
        EXPECT_FALSE(mode->isSoughtReplay()); // online: the server answers the seeks
        if (c.viewerKind != 0) {
            expectedBreadcrumbs.push_back(kBattleStartWatchedBreadcrumb);
        } else {
            ++expectedEvents;
            EXPECT_STREQ(tracker.lastEvent().c_str(), kBattleStartEventName);
        }
        EXPECT_EQ(tracker.eventsReported(), expectedEvents);
        EXPECT_EQ(breadcrumbs, expectedBreadcrumbs);
    }
    MessageManager::setGlobal(previousMessages);
    setCodedBreadcrumbSink(nullptr);
    destroyEventTracker();
}

// A watched start (view mode 1 or 2, or any start while the replay flag is set, which watches it live)
// has no own or second index and records the player it views; in a special kind its second index is
// that player unless a list watch runs. A played start keeps the own index in both.
TEST_F(ReplaySeekTest, AWatchedStartHasNoOwnIndexAndRecordsTheViewedPlayer) {
    BattleMode::registerMode();
    ModeManager modes;
    BattleMessageHandler handler([&modes] { return &modes; });
    int32_t special = -1, plain = -1;
    for (const int32_t mode : localBattleModes()) {
        int32_t& slot = isUnmirroredMode(mode) ? special : plain;
        if (slot == -1) {
            slot = mode;
        }
    }
    ASSERT_NE(special, -1);
    ASSERT_NE(plain, -1);
    struct Case {
        int64_t viewMode;
        bool replay, specialKind, watchActive;
        int32_t viewerKind, ownIndex, secondIndex, viewed, viewValue;
    };
    const Case cases[] = {
        {0, false, false, false, 0, 1, 1, -1, 0},  // played
        {0, false, true, false, 0, 1, 1, -1, 0},   // played, a special kind
        {1, false, false, false, 1, -1, -1, 1, 77}, // watched live
        {2, false, false, false, 2, -1, -1, 1, 77}, // a sought replay
        {1, false, true, false, 1, -1, 1, 1, 77},  // a special kind: the second index is the viewed player
        {2, false, true, true, 2, -1, -1, 1, 77},  // ... unless a list watch runs
        {0, true, false, false, 1, -1, -1, 1, 77},  // the replay flag watches a played start live
        {2, true, false, false, 1, -1, -1, 1, 77},  // and a sought replay too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewMode << c.replay << c.specialKind << c.watchActive);
        const int32_t gameMode = c.specialKind ? special : plain;
        LocalBattleOptions options;
        options.mode = gameMode;
        LocalBattleSetup arena;
        LocalBattleResult result;
        ASSERT_TRUE(prepareLocalBattle(options, arena, result)) << result.error;
        ASSERT_GE(arena.battle->getPlayerCount(), 2);
        auto start = makeCatalogueMessage(kBattleStartType);
        ASSERT_NE(start, nullptr);
        start->fields().setNumber("a1", gameMode);
        start->fields().setNumber("a2", 1);
        start->fields().setNumber("b1", c.viewMode);
        start->fields().setNumber("b2", 77);
        for (int32_t i = 0; i < arena.battle->getPlayerCount(); ++i) {
            appendBattleStartParticipant(*start).setupId = LongId(0, i + 1);
        }
        MessagePtr message(start.release());
        setReplayViewFlag(c.replay);
        ListUpdateState::instance().active = c.watchActive;
        ASSERT_TRUE(handler.handle(message));
        setReplayViewFlag(false);
        ListUpdateState::instance().reset();
        BattleMode* mode = handler.currentBattle();
        ASSERT_NE(mode, nullptr);
        const ClientBattleState& state = *mode->battleState;
        EXPECT_EQ(state.viewerKind, c.viewerKind);
        EXPECT_EQ(state.setupOwnIndex, c.ownIndex);
        EXPECT_EQ(state.setupSecondIndex, c.secondIndex);
        EXPECT_EQ(state.viewedPlayer, c.viewed);
        EXPECT_EQ(state.viewValue, c.viewValue);
        EXPECT_EQ(state.localPlayerIndex, 1); // the snapshots are still read from the start's player
        EXPECT_EQ(state.replayEndTick, c.viewerKind == 2 ? 77 : 0);
    }
}

} // namespace
} // namespace ql::test
