// What the battle mode takes from the game as it enters, and what it tells the transition overlay.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "app/GameInstance.h"
#include "app/GameSession.h"
#include "app/Mode.h"
#include "app/ModeManager.h"
#include "battle_view/state/BattleMode.h"
#include "home/PlayerState.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// A session holding the home's player state (or none).
class HoldingSession final : public GameSession {
public:
    const PlayerState* held = nullptr;
    const PlayerState* heldPlayerState() const override { return held; }
};

// The battle state is given the player state the game holds at enter; a battle entered while the game
// holds none has none, and the home data that replaces the held state during the battle is read anew.
TEST(BattleModeEnterTest, TheBattleStateIsGivenThePlayerStateTheGameHolds) {
    auto owned = std::make_unique<HoldingSession>();
    HoldingSession& session = *owned;
    GameInstance game;
    game.setSession(std::move(owned));
    game.start(nullptr);
    PlayerState first;
    PlayerState replaced;
    const struct {
        const PlayerState* held;
    } cases[] = {{nullptr}, {&first}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held != nullptr);
        session.held = c.held;
        game.addSample(16.0f);
        BattleMode mode;
        mode.enter();
        ASSERT_NE(mode.battleState, nullptr);
        EXPECT_EQ(mode.battleState->playerState, c.held);
        EXPECT_EQ(mode.battlePlayerState(), c.held);
        EXPECT_EQ(game.sampleCount(), 0) << "the home's frame-time samples are cleared";
        if (c.held != nullptr) {
            session.held = &replaced; // new home data during the battle
            EXPECT_EQ(mode.battlePlayerState(), &replaced);
            session.held = nullptr; // taken away: nothing is left pointing at it
            EXPECT_EQ(mode.battlePlayerState(), nullptr);
        }
        mode.leave();
    }
}

// A mode of another kind, doing nothing.
class IdleMode final : public Mode {
public:
    void enter() override {}
    void leave() override {}
    bool isReady() const override { return true; }
    void loadStep(float) override {}
    float getLoadProgress() const override { return 1.0f; }
    void update(float, float) override {}
};

// Switched through the mode manager: every battle is given the player state the game holds. A battle
// entered straight from a battle would take the last battle state's, but the manager ends a mode (and
// its battle state) before it makes the next, so that one is gone by then and the held one is taken.
TEST(BattleModeEnterTest, EveryBattleSwitchedToIsGivenAPlayerState) {
    auto owned = std::make_unique<HoldingSession>();
    HoldingSession& session = *owned;
    GameInstance game;
    game.setSession(std::move(owned));
    game.start(nullptr);
    PlayerState held;
    PlayerState battleOwn;
    session.held = &held;
    BattleMode::registerMode();
    ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::make_unique<IdleMode>(); });
    ModeManager modes;
    const struct {
        ModeKind next;
        const PlayerState* expected; // of the battle entered by the switch
    } steps[] = {
        {ModeKind::kBattle, &held},  // from no mode
        {ModeKind::kBattle, &held},  // battle to battle
        {ModeKind::kHome, nullptr},
        {ModeKind::kBattle, &held},  // from the home
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(modes.setPendingKind(steps[i].next));
        modes.switchMode();
        ASSERT_EQ(modes.currentKind(), steps[i].next);
        if (steps[i].next != ModeKind::kBattle) continue;
        auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(battle->battleState, nullptr);
        EXPECT_EQ(battle->battleState->playerState, steps[i].expected);
        battle->battleState->playerState = &battleOwn; // ended with this battle, so never handed on
    }
    ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
}

// The overlay's full bar counts as stuck only while the manager's current mode is a battle whose state
// waits (a watched battle); a played battle, a replay or no battle does not wait.
TEST(BattleModeEnterTest, TheOverlaySeesAWatchedBattleAsWaiting) {
    EXPECT_FALSE(BattleMode::isBattleWaiting(nullptr));
    BattleMode::registerMode();
    ModeManager modes;
    EXPECT_FALSE(BattleMode::isBattleWaiting(&modes)) << "no mode";
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kBattle));
    modes.switchMode();
    auto* battle = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_NE(battle, nullptr);
    for (const auto& [viewerKind, waits] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}}) {
        battle->battleState->viewerKind = viewerKind;
        EXPECT_EQ(BattleMode::isBattleWaiting(&modes), waits) << viewerKind;
    }
    ModeManager::setModeFactory(ModeKind::kBattle, nullptr);
}

// A popup that counts the time it was given.
class TimedPopup final : public Popup {
public:
    explicit TimedPopup(float& total) : Popup(901), total_(total) {}
    void update(float dt) override {
        total_ += dt;
        Popup::update(dt);
    }

private:
    float& total_;
};

// The battle's update advances the popups by the battle's time: a long frame counts 0.1 s, times the
// battle's speed; a stopped battle still advances them. The game instance leaves them to a ready battle.
TEST(BattleModeEnterTest, TheBattleAdvancesThePopupsByItsOwnTime) {
    float total = 0.0f;
    const struct {
        float dt;
        float speed;
        bool stopped;
        float expected;
    } cases[] = {{0.05f, 1.0f, false, 0.05f}, {0.3f, 1.0f, false, 0.1f}, {0.05f, 2.0f, false, 0.1f},
                 {0.05f, 1.0f, true, 0.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt * c.speed);
        // Each mode's end deletes the popup manager with its popups: every case shows its own.
        PopupManager::createInstance();
        ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::make_unique<TimedPopup>(total)));
        BattleMode mode;
        mode.enter();
        EXPECT_TRUE(mode.updatesPopups());
        mode.speed = c.speed;
        mode.setStopped(c.stopped);
        total = 0.0f;
        mode.update(0.0f, c.dt);
        EXPECT_NEAR(total, c.expected, 1e-6f);
        mode.leave();
    }
    EXPECT_EQ(PopupManager::findInstance(), nullptr) << "the last mode's end took the manager";
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
