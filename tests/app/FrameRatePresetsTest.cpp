#include <gtest/gtest.h>

#include "ReadyHome.h"
#include "app/FrameRate.h"
#include "render/device/metal/MetalView.h"

namespace ql {
namespace {

TEST(FrameRatePresetsTest, TheHomeRunsAtPresetZeroWhileLoadingAndAtPresetOneOnceItsControllerIsMade) {
    FrameRate& rate = FrameRate::instance();
    rate.reset();
    rate.setPreset(0, 30.0);
    rate.setPreset(1, 50.0);
    test::ReadyHome home(test::ReadyHome::Fill{});
    ASSERT_TRUE(home.mode->isReady());
    EXPECT_DOUBLE_EQ(rate.current(), 50.0);
    EXPECT_FLOAT_EQ(rate.interval(), 1.0f / 50.0f);
    // The platform view paces by the same record.
    EXPECT_DOUBLE_EQ(FramePacing::instance().maxFps, 50.0);
    // Entered again (after a battle): back to the loading rate until the controller is made anew.
    home.mode->leave();
    home.mode->enter();
    EXPECT_DOUBLE_EQ(rate.current(), 30.0);
    rate.reset();
}

} // namespace
} // namespace ql
