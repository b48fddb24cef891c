// A battle of the game-player mode signs the player in to the platform's game-player service, once.
#include <gtest/gtest.h>

#include "app/GameCenterFriends.h"
#include "battle_view/state/BattleMode.h"
#include "port/social/GameCenter.h"

namespace ql {
namespace {

TEST(BattleModeGameCenterTest, TheGamePlayerModeAuthenticatesOnceOtherModesNever) {
    for (int32_t gameMode : {1, BattleMode::kGameCenterMode}) {
        LocalGameCenter service;
        service.signIn("G:ME", "Me", {});
        createGameCenterFriends(&service);
        BattleMode mode;
        mode.enter();
        mode.battleState->gameMode = gameMode;
        for (int frame = 0; frame < 3; ++frame) {
            mode.update(0.05f * static_cast<float>(frame), 0.05f);
        }
        EXPECT_EQ(mode.authStarted, gameMode == BattleMode::kGameCenterMode);
        EXPECT_EQ(service.isAuthenticated(), gameMode == BattleMode::kGameCenterMode);
        mode.leave();
        destroyGameCenterFriends();
    }
}

} // namespace
} // namespace ql
