#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "TestPopupManager.h"
#include "TestSupport.h"
#include "app/ResourceFileSet.h"
#include "app/ListUpdateState.h"
#include "app/ListWaitPanel.h"
#include "app/SoundManager.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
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
        getListUpdateState().reset();
        getListUpdateState().active = true;
    }
    void TearDown() override {
        getListUpdateState().reset();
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

// A frame time that is not a number, or is negative, counts as no time: the button still unlocks once five
// seconds of real frames have passed.
TEST_F(ListWaitPanelTest, AFrameTimeThatIsNotANumberOrNegativeLeavesTheCancelUnlockable) {
    const float bad[] = {std::nanf(""), -2.0f, -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity()};
    for (const float dt : bad) {
        SCOPED_TRACE(dt);
        ListWaitPanel panel;
        panel.update(1.0f);
        panel.update(dt);
        EXPECT_FLOAT_EQ(panel.elapsedSeconds(), 1.0f);
        EXPECT_FALSE(panel.cancelButton()->isEnabled());
        panel.update(4.5f);
        EXPECT_TRUE(panel.cancelButton()->isEnabled());
    }
}

// The backdrop's file is the main UI file, which other code loads on its own: the panel holds it while it
// stands and unloads it as it goes only when the panel was what loaded it.
TEST_F(ListWaitPanelTest, TheBackdropFileIsUnloadedWithThePanelOnlyWhenThePanelLoadedIt) {
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    registerClipFileKind();
    const std::string file = getWaitingBackdropFileName();
    const auto loaded = [&] { return ResourceRegistry::instance().getPayloadObjectQuiet(file) != nullptr; };
    for (const bool loadedBefore : {true, false}) {
        SCOPED_TRACE(loadedBefore ? "loaded by other code first" : "loaded by the panel");
        unloadResource(file);
        if (loadedBefore) {
            ASSERT_TRUE(loadResourceFileNow(file));
        }
        {
            ListWaitPanel panel(true);
            ASSERT_NE(panel.background(), nullptr);
            EXPECT_EQ(panel.getChildAt(0), panel.background());
            EXPECT_TRUE(panel.holdsBackground());
            EXPECT_EQ(panel.loadedBackground(), !loadedBefore);
            {
                // Another holder of the set comes and goes while the panel stands: the file stays.
                HeldName other;
                ASSERT_TRUE(other.acquire(String(file.c_str())));
            }
            EXPECT_TRUE(loaded());
        }
        EXPECT_EQ(loaded(), loadedBefore);
        EXPECT_EQ(ResourceFileSet::instance().count(String(file.c_str())), 0);
    }
    unloadResource(file);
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
