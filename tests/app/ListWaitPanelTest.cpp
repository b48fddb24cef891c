#include <gtest/gtest.h>

#include <memory>

#include "TestPopupManager.h"
#include "app/ListUpdateState.h"
#include "app/ListWaitPanel.h"
#include "app/SoundManager.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql::list_wait_panel_test {
namespace {

class ListWaitPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        test::testPopupManager();
        getListUpdateState().clear();
        getListUpdateState().active = true;
    }
    void TearDown() override {
        getListUpdateState().clear();
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
};

TEST_F(ListWaitPanelTest, CancelIsRefusedForFiveSecondsThenEndsTheWatchAndThePanelCloses) {
    auto panel = std::make_unique<ListWaitPanel>();
    EXPECT_EQ(panel->getPopupKind(), 46);
    EXPECT_TRUE(isIdleTimerDisabled());
    GameButton* cancel = panel->cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isEnabled());

    // Elapsed times and whether a press then ends the watch.
    const struct {
        float step;
        bool enabled;
    } steps[] = {{1.0f, false}, {3.5f, false}, {0.5f, false}, {0.25f, true}};
    for (const auto& s : steps) {
        panel->update(s.step);
        EXPECT_EQ(cancel->isEnabled(), s.enabled) << panel->elapsedSeconds();
        EXPECT_TRUE(cancel->isVisible());
        if (!s.enabled) {
            cancel->press();
            EXPECT_TRUE(getListUpdateState().isActive()) << panel->elapsedSeconds();
            EXPECT_FALSE(panel->isFinished());
        }
    }
    cancel->press();
    EXPECT_FALSE(getListUpdateState().isActive());
    EXPECT_FALSE(panel->isFinished()); // it closes on its next update
    panel->update(0.1f);
    EXPECT_TRUE(panel->isFinished());
    panel.reset();
    EXPECT_FALSE(isIdleTimerDisabled());
}

TEST_F(ListWaitPanelTest, TheLoopTakesOverWhenTheIntroReachesItsLastFrame) {
    ListWaitPanel panel;
    MovieClip* intro = panel.introClip();
    MovieClip* loop = panel.loopClip();
    ASSERT_NE(intro, nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->isVisible());
    EXPECT_TRUE(intro->isVisible());
    intro->gotoAndStop(intro->getFrameCount() - 2);
    panel.update(0.01f);
    EXPECT_FALSE(loop->isVisible());
    intro->gotoAndStop(intro->getFrameCount() - 1);
    panel.update(0.01f);
    EXPECT_TRUE(loop->isVisible());
    EXPECT_FALSE(intro->isVisible());
    EXPECT_FALSE(panel.isFinished());
}

TEST_F(ListWaitPanelTest, AWatchThatEndsElsewhereClosesThePanel) {
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    ASSERT_TRUE(popups->showPopup(std::make_unique<ListWaitPanel>()));
    Popup* shown = popups->findPopupByType(ListWaitPanel::kKind);
    ASSERT_NE(shown, nullptr);
    shown->update(0.5f);
    EXPECT_FALSE(shown->isFinished());
    getListUpdateState().active = false; // given up, or a join that led away
    shown->update(0.1f);
    EXPECT_TRUE(shown->isFinished() || shown->isClosing());
}

} // namespace
} // namespace ql::list_wait_panel_test
