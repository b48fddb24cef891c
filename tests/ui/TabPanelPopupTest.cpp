#include <gtest/gtest.h>

#include <vector>

#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TabPanelPopup.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

class TabPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(400, 300);
        manager = ql::test::testPopupManager();
        touches.addReceiver(&stage);
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // The panel's card centred at (200, 150) of the stage, drawn once so that touches find it.
    void place(TabPanelPopup& panel) {
        panel.setPosition(0, 0);
        panel.getClip()->setPosition(200, 150);
        panel.setAnimatesOpen(false);
        manager->update(0.016f);
        renderer.beginFrame(400, 300);
        stage.drawFrame(renderer, 400, 300, 0.0f);
        renderer.endFrame();
    }
    void tapTab(int index) {
        const float x = 200.0f - 170.0f + 115.0f * static_cast<float>(index) + 55.0f;
        touches.touchBegan(1, x, 150 - 55);
        touches.touchEnded(1, x, 150 - 55);
    }
    static bool pageVisible(const TabPanelPopup& panel, int index) { return panel.shownPage() == index; }

    Stage stage;
    PopupManager* manager = nullptr;
    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
};

TEST_F(TabPanelTest, KindNinetyNineOpensOnItsFirstTabAndTapsSwitchThroughTheManager) {
    registerStandardPopupKinds();
    ASSERT_TRUE(showPopupNamed("tab_panel")); // kind 99 is shared with the section list
    auto* panel = dynamic_cast<TabPanelPopup*>(manager->findPopupByType(99));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentTab(), 0);
    EXPECT_TRUE(pageVisible(*panel, 0));
    EXPECT_FALSE(pageVisible(*panel, 1));
    // Without texts loaded the fields show their keys.
    ASSERT_NE(panel->getClip()->findTextField(TabPanelPopup::kHeadingField), nullptr);
    EXPECT_EQ(panel->getClip()->findTextField(TabPanelPopup::kHeadingField)->getText(), String("tabs.heading"));
    EXPECT_EQ(panel->getClip()->findMovieClip("tab_2") , nullptr); // the tab clip moved into its button
    ASSERT_NE(panel->tabButton(1), nullptr);

    place(*panel);
    std::vector<int> changes;
    panel->setOnTabChanged([&](int tab) { changes.push_back(tab); });
    tapTab(2);
    tapTab(1);
    tapTab(1); // the current tab again: no change
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    EXPECT_EQ(panel->currentTab(), 1);
    EXPECT_TRUE(panel->tabButton(1)->isChecked());
    EXPECT_FALSE(panel->tabButton(2)->isChecked());
    EXPECT_TRUE(pageVisible(*panel, 1));
    EXPECT_FALSE(pageVisible(*panel, 2));
    EXPECT_FALSE(pageVisible(*panel, 0));
}

TEST_F(TabPanelTest, SelectingATabNeedsAnOpenPanelAndAnIndexUpToTwo) {
    EXPECT_FALSE(selectPopup99Tab(1)); // nothing open
    auto owned = std::make_unique<TabPanelPopup>(TabPanelOptions{2});
    TabPanelPopup* panel = owned.get();
    EXPECT_EQ(panel->currentTab(), 2);
    ASSERT_TRUE(manager->showPopup(std::move(owned), true));
    const struct {
        int index;
        bool accepted;
        int tab;
    } cases[] = {{3, false, 2}, {-1, false, 2}, {0, true, 0}, {2, true, 2}, {7, false, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(selectPopup99Tab(c.index), c.accepted) << c.index;
        EXPECT_EQ(panel->currentTab(), c.tab) << c.index;
        EXPECT_TRUE(pageVisible(*panel, c.tab)) << c.index;
    }
    EXPECT_EQ(panel->tabChanges(), 2);
    panel->close();
    manager->update(0.016f);
    EXPECT_FALSE(selectPopup99Tab2()); // closed and gone
}

TEST_F(TabPanelTest, AnOptionOutsideTheTabsSelectsNone) {
    TabPanelPopup panel(TabPanelOptions{5});
    EXPECT_EQ(panel.currentTab(), -1);
    for (int i = 0; i < TabPanelPopup::kTabCount; ++i) {
        EXPECT_FALSE(pageVisible(panel, i)) << i;
    }
    panel.setPopupMode(1);
    EXPECT_EQ(panel.currentTab(), 1);
    EXPECT_TRUE(pageVisible(panel, 1));
}

} // namespace
} // namespace ql::test
