// The home mode's small questions: its player state, the new-player test, the group feature's switch and
// the player's own id, in and out of a running home.

#include <gtest/gtest.h>

#include <memory>

#include "ReadyHome.h"
#include "app/ClientSession.h"
#include "app/HomeModeQueries.h"
#include "app/ModeManager.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

namespace hq = home_mode_queries;

class HomeModeQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { saved = getModeManager(); }
    void TearDown() override {
        homeScreenStepValue() = -1;
        modes.reset();
        setModeManager(saved);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }
    // A home run over home data of the stage, with the player's int member and configuration value 15.
    HomeMode* runHome(int32_t stage, int32_t intMember, int32_t config15) {
        modes = std::make_unique<ModeManager>();
        setModeManager(modes.get());
        test::ReadyHome::deliverHomeData(
            session,
            [config15](HomeSettings& settings, HomeModel&) {
                if (config15 >= 0) {
                    settings.configValues.push_back(ConfigValue{hq::kGroupFeatureConfig, config15});
                }
            },
            nullptr, stage, [intMember](PlayerState& player) { player.baseInt = intMember; });
        return test::ReadyHome::runHome(session, *modes);
    }

    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    ModeManager* saved = nullptr;
};

TEST_F(HomeModeQueriesTest, OutsideTheHomeThereIsNoPlayerStateAndNoFeature) {
    modes = std::make_unique<ModeManager>();
    setModeManager(modes.get());
    EXPECT_EQ(getHomePlayerState(), nullptr);
    EXPECT_FALSE(getOwnPlayerId().has_value());
    EXPECT_FALSE(canShowGroupFeature());
    EXPECT_FALSE(isCurrentPlayerNew());
    PlayerState state;
    state.countersEtoJ[1] = 1;
    EXPECT_TRUE(isNewPlayer(state));
    state.countersEtoJ[1] = 2;
    EXPECT_FALSE(isNewPlayer(state));
}

// The feature shows for a player past the first stages who has the int member, unless a home step 0 to 7
// runs, configuration value 15 is 1 or the player is new.
TEST_F(HomeModeQueriesTest, TheGroupFeatureShowsOnlyForAnEstablishedPlayerOutsideTheFirstSteps) {
    const struct {
        const char* name;
        int32_t stage;
        int32_t intMember;
        int32_t config15; // -1: not set (default 0)
        int32_t step;
        bool shows;
    } cases[] = {
        {"established", 2, 1, -1, -1, true},
        {"config 15 at 0", 3, 5, 0, -1, true},
        {"new player", 1, 1, -1, -1, false},
        {"config 15 at 1", 2, 1, 1, -1, false},
        {"config 15 at 2", 2, 1, 2, -1, true},
        {"without the int member", 2, 0, -1, -1, false},
        {"step 0", 2, 1, -1, 0, false},
        {"step 7", 2, 1, -1, 7, false},
        {"step 8", 2, 1, -1, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeMode* home = runHome(c.stage, c.intMember, c.config15);
        ASSERT_NE(home, nullptr);
        homeScreenStepValue() = c.step;
        EXPECT_EQ(canShowGroupFeature(), c.shows);
        ASSERT_NE(getHomePlayerState(), nullptr);
        EXPECT_EQ(getHomePlayerState(), modes->getPlayerState());
        EXPECT_EQ(getIntMember(*getHomePlayerState()), c.intMember);
        EXPECT_EQ(isCurrentPlayerNew(), c.stage < 2);
        ASSERT_TRUE(getOwnPlayerId().has_value());
        EXPECT_EQ(*getOwnPlayerId(), LongId(1, 100000));
        homeScreenStepValue() = -1;
        modes.reset();
    }
}

} // namespace
} // namespace ql
