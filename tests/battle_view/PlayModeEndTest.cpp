// The battle and map-editing modes end by closing every popup, the topmost first, and deleting the popup
// manager; the battle mode shuts its attachment down and deletes it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/state/BattleMode.h"
#include "ClosingOrderPopup.h"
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

} // namespace
} // namespace ql
