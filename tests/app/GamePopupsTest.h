#pragma once

// A test suite over a started game instance and the program's popup manager, made for each test and gone
// after it.

#include <gtest/gtest.h>

#include <memory>

#include "CurrentPopups.h"
#include "app/GameInstance.h"
#include "ui/PopupManager.h"

namespace ql::test {

class GamePopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.start(nullptr);
        PopupManager::createInstance();
    }
    void TearDown() override { PopupManager::destroyInstance(); }
    // Shows the popup through the manager; the popup while it is shown, else null.
    template <class P>
    P* showOwned(std::unique_ptr<P> popup) {
        P* shown = popup.get();
        return popups->showPopup(std::move(popup)) ? shown : nullptr;
    }

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
};

} // namespace ql::test
