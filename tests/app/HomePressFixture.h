#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "CurrentPopups.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "ui/FlyingItem.h"
#include "ui/PopupManager.h"
#include "ui/DisplayObject.h"

// The press actions' fixture: the game started, the sample data loaded, a ready home, two rows of table 16
// and the counter every flying item lands on.

namespace ql {
namespace {

using test::ReadyHome;

class CountingPopup : public Popup {
public:
    explicit CountingPopup(int kind) : Popup(kind) {}
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

class HomePressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        game.start(nullptr); // the game's start leaves no data set: the sample one is loaded after it
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        PopupManager::createInstance();
        home = std::make_unique<ReadyHome>(nullptr);
        ASSERT_TRUE(home->mode->isReady());
        player = home->mode->logic().getPlayerState();
        ASSERT_NE(player, nullptr);
        first = DataTables::getRow(16, 0);
        second = DataTables::getRow(16, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first->getGlobalId(), second->getGlobalId());
        // The counters the items fly to stand on the stage at known points.
        FlyingItem::setCounterFinder([this](int) { return &counter; });
    }
    void TearDown() override {
        FlyingItem::setCounterFinder(nullptr);
        home.reset();
        PopupManager::destroyInstance();
        DataTables::unloadAll();
    }
    // A popup shown on the manager (owned there); the raw pointer stays valid until the manager's update.
    template <class P, class... Args> P* show(Args&&... args) {
        auto popup = std::make_unique<P>(std::forward<Args>(args)...);
        P* raw = popup.get();
        EXPECT_TRUE(popups->showPopup(std::move(popup), false, true, false));
        return raw;
    }

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
    std::unique_ptr<ReadyHome> home;
    PlayerState* player = nullptr;
    const GameData* first = nullptr;
    const GameData* second = nullptr;
    Sprite counter;
};

} // namespace
} // namespace ql
