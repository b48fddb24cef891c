#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "MemoryTexts.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {

// The layout screen an entered home shows (installHomeLayoutScreen before the home is entered): its screen
// holder entered unless it holds a screen already. Null when the home has no screen holder.
inline HomeLayoutScreen* enteredHomeScreen(HomeMode& home) {
    HomeScreenHolder* holder = home.controller();
    if (holder == nullptr) {
        return nullptr;
    }
    if (holder->homeScreen == nullptr) {
        holder->enter();
    }
    return static_cast<HomeLayoutScreen*>(holder->homeScreen.get());
}

// Configuration value `id` of the home's settings set to `value`, added when the settings lack it.
inline void setConfigValue(HomeSettings& settings, int32_t id, int32_t value) {
    for (ConfigValue& entry : settings.configValues) {
        if (entry.id == id) {
            entry.value = value;
            return;
        }
    }
    settings.configValues.push_back(ConfigValue{id, value});
}

// An entered home showing the layout screen, on the test's own stage as the main one. A fixture mixes it in
// next to its ::testing::Test base (the data set loaded before): `startHomeScreens` in SetUp (the game, the
// stage, the popup manager on it and the layout screen's maker), `enterHomeScreen` where the home is wanted,
// `stopHomeScreens` last in TearDown.
class EnteredHomeScreen : protected CurrentHomeGame {
protected:
    void startHomeScreens() {
        startHomeGame(&stage);
        popups = PopupManager::findInstance();
        installHomeLayoutScreen();
    }
    void enterHomeScreen(const LongId& player) {
        screen = enteredHomeScreen(enterHomeAs(player));
        ASSERT_NE(screen, nullptr);
        settings = home->logic().getHomeContext()->getLinkedContext();
        ASSERT_NE(settings, nullptr);
    }
    void stopHomeScreens() {
        HomeScreen::setMaker(nullptr);
        stopHomeGame();
        setMainStage(nullptr);
    }
    void setConfig(int32_t id, int32_t value) { setConfigValue(*settings, id, value); }
    HomeContext& context() { return *home->logic().getHomeContext(); }

    Stage stage;
    PopupManager* popups = nullptr;
    HomeLayoutScreen* screen = nullptr;
    HomeSettings* settings = nullptr;
};

// A test of the entered home's layout screen over the sample content, the data classes registered for the
// suite and the tables unloaded after it. SetUp calls startSampleHomeScreens first (then enterHomeScreen
// where the home is wanted), TearDown stopHomeScreens last.
class EnteredHomeScreenTest : public ::testing::Test, protected EnteredHomeScreen {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void startSampleHomeScreens() {
        ASSERT_TRUE(useSampleContent());
        startHomeScreens();
    }
};

// A started game over the sample content with one clip file loaded and a small text table: the set-up the
// screens' views share. A test's SetUp calls startSampleGame; a fatal failure there skips the test body.
class SampleGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerClipFileKind();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void startSampleGame(int presentTable, const char* clipFile,
                         std::initializer_list<std::pair<const char*, const char*>> entries) {
        clipFile_ = clipFile;
        ASSERT_TRUE(useSampleContent(presentTable));
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(clipFile_) || loadResourceFileNow(clipFile_));
        game.start(nullptr);
        // After the game's start, which installs the data set's tables.
        texts = std::make_unique<MemoryTexts>();
        for (const auto& [key, text] : entries) {
            texts->texts.emplace(key, String(text));
        }
    }
    void TearDown() override {
        texts.reset();
        if (!clipFile_.empty()) {
            unloadResource(clipFile_);
        }
    }

    GameInstance game;
    std::unique_ptr<MemoryTexts> texts;

private:
    std::string clipFile_;
};

// The started sample game's stage (1024 x 576) heard by a touch dispatcher, its frames drawn on a null
// device. A test's SetUp calls listenOnStage after startSampleGame.
class SampleGameStageTest : public SampleGameTest {
protected:
    void listenOnStage() {
        stage = game.getStage();
        ASSERT_NE(stage, nullptr);
        stage->setViewport(1024, 576);
        touches.addReceiver(stage);
    }
    void TearDown() override {
        if (stage != nullptr) {
            touches.removeReceiver(stage);
        }
        SampleGameTest::TearDown();
    }
    void frame() {
        renderer.beginFrame(1024, 576);
        stage->drawFrame(renderer, 1024, 576, 0.05f);
        renderer.endFrame();
    }

    Stage* stage = nullptr;
    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
};

} // namespace ql::test
