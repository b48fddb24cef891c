#include <gtest/gtest.h>

#include <memory>

#include "AppTestModes.h"
#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/ModeManager.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

// A battle mode that was given (or not) a player state for its battle.
class BattleWithPlayer : public test::RecordingMode {
public:
    BattleWithPlayer(test::ModeLog& log, const PlayerState* player) : RecordingMode(log, "battle", 0), player_(player) {}
    const PlayerState* battlePlayerState() const override { return player_; }

private:
    const PlayerState* player_;
};

MessagePtr homeDataOf(const LongId& player) {
    auto message = makeMessage<Message24101>();
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    message->body().setContext(std::move(context));
    auto state = std::make_unique<PlayerState>();
    state->playerId = player;
    message->body().setPlayerState(std::move(state));
    return message;
}

// The player's state is the battle's in a battle that has one, else the running home's, else that of the
// home data waiting for the home; null when there is none of them.
TEST(CurrentPlayerState, TheBattlesThenTheHomesThenTheHomeDataWaitingForTheHome) {
    auto owned = std::make_unique<ClientSession>(ConnectionSettings{}, ClientVersion{});
    ClientSession& session = *owned;
    GameInstance game;
    game.setSession(std::move(owned));
    game.start(nullptr);
    ModeManager* before = getModeManager();
    ModeManager::setModeFactory(ModeKind::kHome, [](ModeManager&) { return std::unique_ptr<Mode>(); });

    EXPECT_EQ(currentPlayerState(), nullptr) << "no home data yet";

    // The home data arrived; no home takes it yet (and a battle without a player state of its own).
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(homeDataOf(LongId(1, 5)));
    ASSERT_NE(session.heldPlayerState(), nullptr);
    EXPECT_EQ(currentPlayerState(), session.heldPlayerState());
    test::ModeLog log;
    PlayerState battlePlayer;
    for (const bool given : {false, true}) {
        ModeManager::setModeFactory(ModeKind::kBattle, [&log, &battlePlayer, given](ModeManager&) {
            return std::make_unique<BattleWithPlayer>(log, given ? &battlePlayer : nullptr);
        });
        ModeManager battle;
        setModeManager(&battle);
        battle.setPendingKind(ModeKind::kBattle);
        battle.switchMode();
        ASSERT_TRUE(battle.isModeKind(ModeKind::kBattle));
        EXPECT_EQ(currentPlayerState(), given ? &battlePlayer : session.heldPlayerState()) << given;
        setModeManager(before);
    }
    ModeManager::setModeFactory(ModeKind::kBattle, nullptr);

    // The home took the data: its player state.
    ClientSession homeSession{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode& home = test::enterCurrentHome(homeSession, modes, LongId(1, 9));
    ASSERT_TRUE(home.isReady());
    ASSERT_NE(home.enteredLists(), nullptr); // made on entering, its three lists empty
    EXPECT_TRUE(home.enteredLists()->list(2).empty());
    ASSERT_NE(home.player(), nullptr);
    EXPECT_EQ(currentPlayerState(), home.player());
    setModeManager(before);
    modes.reset();
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
}

} // namespace
} // namespace ql
