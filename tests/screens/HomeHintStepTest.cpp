// The home screen's hint step is the step the home-mode queries read: the group feature stays hidden while
// a hint from step 0 to 7 runs.

#include <gtest/gtest.h>

#include <memory>

#include "ReadyHome.h"
#include "app/ClientSession.h"
#include "app/HomeModeQueries.h"
#include "app/ModeManager.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "screens/home/HomeHints.h"

namespace ql {
namespace {

class HomeHintStepTest : public ::testing::Test {
protected:
    void SetUp() override { saved = getModeManager(); }
    void TearDown() override {
        setHintStep(kNoHintStep);
        modes.reset();
        setModeManager(saved);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }

    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    ModeManager* saved = nullptr;
};

TEST_F(HomeHintStepTest, TheHintStepDecidesWhetherTheGroupFeatureShows) {
    modes = std::make_unique<ModeManager>();
    setModeManager(modes.get());
    // A player past the new stages who has the int member, configuration value 15 left at its default.
    test::ReadyHome::deliverHomeData(
        session, [](HomeSettings&, HomeModel&) {}, nullptr, 2, [](PlayerState& player) { player.baseInt = 1; });
    ASSERT_NE(test::ReadyHome::runHome(session, *modes), nullptr);
    const struct {
        int step;
        bool shows;
    } cases[] = {{kNoHintStep, true}, {0, false}, {3, false}, {7, false}, {8, true}, {19, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        setHintStep(c.step);
        EXPECT_EQ(homeScreenStepValue(), c.step);
        EXPECT_EQ(canShowGroupFeature(), c.shows);
    }
    homeScreenStepValue() = 5;
    EXPECT_EQ(getHintStep(), 5);
}

} // namespace
} // namespace ql
