#include <gtest/gtest.h>

#include "app/FrontScreenMode.h"
#include "app/GameInstance.h"
#include "app/LoadingMode.h"
#include "ui/Button.h"

namespace ql {
namespace {

// The start gives buttons the main clip file's start-up frame and has run the device check, whose
// results the loading state keeps.
TEST(GameInstanceStartTest, SetsTheDefaultButtonFrameAndRunsTheDeviceCheck) {
    Button::setDefaultClip(String(), String());
    GameInstance game;
    game.start(nullptr);
    EXPECT_EQ(Button::defaultClipFile(), String(front_screen::kMainClipFile));
    EXPECT_EQ(Button::defaultClipExport(), String(front_screen::kStartupButtonExport));
    EXPECT_TRUE(LoadingMode::deviceCheck().done);
    EXPECT_NE(LoadingMode::deviceCheck().deviceResult, DeviceCheckOwner::kUnknown);
    Button::setDefaultClip(String(), String());
}

} // namespace
} // namespace ql
