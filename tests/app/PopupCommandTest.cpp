#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ReadyHome.h"
#include "app/CardRequests.h"
#include "app/GameInstance.h"
#include "home/HomeCommands.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

std::vector<int> pendingTypes(const HomeMode& home) {
    std::vector<int> types;
    for (const std::unique_ptr<Command>& command : home.logic().getCommandManager().getPending()) {
        types.push_back(command->getType());
    }
    return types;
}

// A popup button with a command closes the popup and hands the command to the home mode's queue, once;
// without a home the command goes nowhere and the button says so.
TEST(PopupCommandTest, APressedCommandButtonClosesThePopupAndQueuesTheCommandOnce) {
    GameInstance game;
    game.start(nullptr);
    PopupManager::createInstance();
    {
        test::ReadyHome home(nullptr);
        ASSERT_TRUE(home.mode->isReady());
        const size_t before = pendingTypes(*home.mode).size();
        auto owned = std::make_unique<Popup>(Popup::kDefaultKind, String());
        Popup& popup = *owned;
        ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned)));
        std::vector<bool> heard;
        PopupButtonAction action;
        action.popup = &popup;
        action.command = std::make_unique<PopupCommand>(std::make_unique<EmptyCommand>(), home.mode.get(),
                                                        [&heard](bool queued) { heard.push_back(queued); });
        action.invoke();
        EXPECT_FALSE(popup.isOpenOrIdle()); // closing or closed
        EXPECT_EQ(action.command, nullptr); // the action no longer owns it
        const std::vector<int> types = pendingTypes(*home.mode);
        ASSERT_EQ(types.size(), before + 1);
        EXPECT_EQ(types.back(), 511);
        EXPECT_EQ(heard, std::vector<bool>{true});
        action.invoke(); // nothing more to hand on
        EXPECT_EQ(pendingTypes(*home.mode).size(), before + 1);
    }
    {
        // A button made for a home that has gone since hands its command to no freed home.
        std::unique_ptr<PopupCommand> stale;
        bool staleQueued = true;
        {
            test::ReadyHome home(nullptr);
            ASSERT_TRUE(home.mode->isReady());
            stale = std::make_unique<PopupCommand>(std::make_unique<EmptyCommand>(), home.mode.get(),
                                                   [&staleQueued](bool q) { staleQueued = q; });
        }
        stale->send();
        EXPECT_FALSE(staleQueued) << "no running home took it";
    }
    bool queued = true;
    PopupCommand nowhere(std::make_unique<EmptyCommand>(), nullptr, [&queued](bool q) { queued = q; });
    nowhere.send(); // no running home
    EXPECT_FALSE(queued);
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql
