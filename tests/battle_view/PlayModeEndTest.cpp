// The battle and map-editing modes end by closing every popup, the topmost first, and deleting the popup
// manager; the battle mode shuts its attachment down and deletes it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/state/BattleMode.h"
#include "ClosingOrderPopup.h"
#include "app/ModeManager.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

using OrderPopup = test::ClosingOrderPopup;

struct AttachmentLog {
    int shutdowns = 0;
    int deletes = 0;
};

class RecordingAttachment final : public BattleAttachment {
public:
    explicit RecordingAttachment(AttachmentLog& log) : log_(log) {}
    ~RecordingAttachment() override { ++log_.deletes; }
    void shutdown() override { ++log_.shutdowns; }

private:
    AttachmentLog& log_;
};

// Three popups open, one of them already closing: the others close from the top, and the manager goes.
std::vector<int> closesWhileEnding(const std::function<void()>& endMode) {
    PopupManager::destroyInstance();
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    std::vector<int> closes;
    for (const int kind : {301, 302, 303, 304}) {
        EXPECT_TRUE(popups->showPopup(std::make_unique<OrderPopup>(kind, closes)));
    }
    popups->getPopupAt(2)->close(); // 303 is on its way out already
    closes.clear();
    endMode();
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
    return closes;
}

TEST(PlayModeEndTest, TheBattleModeClosesItsPopupsShutsItsAttachmentDownAndDeletesTheManager) {
    AttachmentLog log;
    const std::vector<int> closes = closesWhileEnding([&log] {
        auto mode = std::make_unique<BattleMode>();
        mode->enter();
        mode->attachment = std::make_unique<RecordingAttachment>(log);
        mode->leave();
        mode.reset();
    });
    EXPECT_EQ(closes, (std::vector<int>{304, 302, 301}));
    EXPECT_EQ(log.shutdowns, 1);
    EXPECT_EQ(log.deletes, 1);
}

TEST(PlayModeEndTest, TheMapEditModeClosesItsPopupsAndDeletesTheManager) {
    const std::vector<int> closes = closesWhileEnding([] {
        auto mode = std::make_unique<MapEditMode>(nullptr);
        mode.reset();
    });
    EXPECT_EQ(closes, (std::vector<int>{304, 302, 301}));
}

// Without a popup manager a mode still ends.
TEST(PlayModeEndTest, AModeEndsWithoutAPopupManager) {
    PopupManager::destroyInstance();
    { BattleMode mode; }
    { MapEditMode mode(nullptr); }
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
}

// Every way home from a battle or the editor drops the home data the mode manager holds: the home that
// follows waits for the server's answer to the leave message, which brings the data anew.
TEST(PlayModeEndTest, EveryWayHomeDropsTheHeldHomeData) {
    struct Case {
        const char* name;
        std::function<void(ModeManager&)> leave;
    };
    const Case cases[] = {
        {"the battle's exit", [](ModeManager& modes) { BattleMode(&modes).leaveBattle(BattleMode::LeaveRequest::kExit); }},
        {"a device battle's end", [](ModeManager& modes) { BattleMode(&modes).leaveBattle(BattleMode::LeaveRequest::kDeviceBattle); }},
        {"a watched battle", [](ModeManager& modes) { BattleMode(&modes).leaveWatchedBattle(); }},
        {"the map editor", [](ModeManager& modes) { MapEditMode(&modes).leaveEditor(); }},
    };
    for (const Case& c : cases) {
        ModeManager modes;
        modes.setHomeData(std::make_unique<HomeContext>(), std::make_unique<PlayerState>(), 7, 1);
        ASSERT_TRUE(modes.hasHomeData());
        c.leave(modes);
        EXPECT_FALSE(modes.hasHomeData()) << c.name;
        EXPECT_FALSE(modes.hasHomeContext()) << c.name;
        EXPECT_EQ(modes.getPlayerState(), nullptr) << c.name;
        EXPECT_EQ(modes.getHomeValue(), 0) << c.name;
    }
}

} // namespace
} // namespace ql
