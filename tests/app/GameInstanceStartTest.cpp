#include <gtest/gtest.h>

#include "app/FrontScreenMode.h"
#include "app/GameInstance.h"
#include "app/LoadingMode.h"
#include "data/LanguageSettingsTexts.h"
#include "data/DataLoader.h"
#include "ui/Button.h"

namespace ql {
namespace {

// The start gives buttons the start-up clip file's button frame and has run the device check, whose
// results the loading state keeps.
TEST(GameInstanceStartTest, SetsTheDefaultButtonFrameAndRunsTheDeviceCheck) {
    Button::setDefaultClip(String(), String());
    GameInstance game;
    game.start(nullptr);
    EXPECT_EQ(Button::defaultClipFile(), String(language_texts::kDefaultStartupClipFile));
    EXPECT_EQ(Button::defaultClipExport(), String(front_screen::kStartupButtonExport));
    EXPECT_TRUE(LoadingMode::deviceCheck().done);
    EXPECT_NE(LoadingMode::deviceCheck().deviceResult, DeviceCheckOwner::kUnknown);
    Button::setDefaultClip(String(), String());
}

// The game's two quality values are the device check's results (the device's, then its memory's), -1
// before the start.
TEST(GameInstanceStartTest, TheQualityValuesComeFromTheDeviceCheck) {
    const DeviceCheckOwner saved = LoadingMode::deviceCheck();
    const struct {
        int device;
        int memory;
    } cases[] = {{DeviceCheckOwner::kLow, DeviceCheckOwner::kCapable},
                 {DeviceCheckOwner::kCapable, DeviceCheckOwner::kUnknown},
                 {DeviceCheckOwner::kCapable, DeviceCheckOwner::kLow}};
    for (const auto& c : cases) {
        DeviceCheckOwner& check = LoadingMode::deviceCheck();
        check.done = true; // decided already: the start takes the results as they stand
        check.deviceResult = c.device;
        check.memoryResult = c.memory;
        GameInstance game;
        EXPECT_EQ(game.deviceQuality(), -1);
        EXPECT_EQ(game.memoryQuality(), -1);
        game.start(nullptr);
        EXPECT_EQ(game.deviceQuality(), c.device);
        EXPECT_EQ(game.memoryQuality(), c.memory);
    }
    LoadingMode::deviceCheck() = saved;
}

// The loading mode owns the game's one data loader, with the standard file list, as the global loader
// until the program's end.
TEST(GameInstanceStartTest, TheLoadingModeOwnsTheDataLoader) {
    DataLoader* saved = DataLoader::getGlobal();
    DataLoader::setGlobal(nullptr);
    DataLoader& loader = LoadingMode::dataLoader();
    EXPECT_EQ(&LoadingMode::dataLoader(), &loader);
    EXPECT_EQ(DataLoader::getGlobal(), &loader);
    EXPECT_EQ(loader.getFiles().count(), DataLoader().getFiles().count());
    EXPECT_GT(loader.getFiles().count(), 0);
    LoadingMode::destroyDataLoader();
    EXPECT_EQ(DataLoader::getGlobal(), nullptr);
    // An earlier test's loader of the game was this one, and it is gone now.
    DataLoader::setGlobal(saved == &loader ? nullptr : saved);
}

} // namespace
} // namespace ql
