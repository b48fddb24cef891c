// The hint pointer beside its target, and the home screen's pointer by hint step: removed without a step,
// under a popup that shows no hint of its own and when the side menu is not ready for the play hint.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestPopupManager.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeHints.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

std::unique_ptr<Shape> targetAt(float left, float top) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0.0f, 0.0f, 40.0f, 20.0f};
    shape->setItems({item});
    shape->setPosition(left, top);
    return shape;
}

class HintPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        popups = testPopupManager();
    }
    void TearDown() override {
        screen.reset();
        stage.root().removeAllChildren();
        popups->closeAll();
        popups->update(0.016f);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        setHintStep(kNoHintStep);
    }
    Shape& place(float left, float top) {
        targets.push_back(targetAt(left, top));
        stage.root().addChild(targets.back().get());
        return *targets.back();
    }

    Stage stage;
    PopupManager* popups = nullptr;
    std::vector<std::unique_ptr<Shape>> targets;
    std::unique_ptr<HomeLayoutScreen> screen;
};

TEST_F(HintPointerTest, TheVariantKeepsThePointerOnTheScreen) {
    const struct {
        float left, top;
        bool forceLeft;
        int variant;
    } cases[] = {
        {10.0f, 400.0f, false, HintPointer::kLeft},   // centre x 30
        {500.0f, 400.0f, true, HintPointer::kLeft},   // asked for
        {800.0f, 300.0f, false, HintPointer::kRight}, // lower part, right of the middle
        {300.0f, 300.0f, false, HintPointer::kMiddle},
        {500.0f, 100.0f, false, HintPointer::kUpper},
    };
    HintPointer pointer(*popups);
    for (const auto& c : cases) {
        Shape& target = place(c.left, c.top);
        pointer.show(&target, true, "home.hint_3", true, c.forceLeft);
        ASSERT_NE(pointer.clip(), nullptr) << c.left;
        EXPECT_EQ(pointer.shownVariant(), c.variant) << c.left;
        EXPECT_EQ(pointer.clip()->getParent(), &popups->layer(HintPointer::kLayer));
        const QuadRect at = pointer.clip()->getStageBounds();
        const QuadRect box = target.getStageBounds();
        EXPECT_NEAR((box.left + box.right) * 0.5f, pointer.clip()->getX(), 0.5f);
        (void)at;
    }
    pointer.show(&place(500.0f, 100.0f), true, "", false, false);
    EXPECT_EQ(pointer.shownVariant(), HintPointer::kPlain);
}

// The same target keeps its clip; hiding always removes it; an anchored pointer without a text hides its
// text box, and its text box stays inside the usable width.
TEST_F(HintPointerTest, TheSameTargetKeepsItsPointerAndHidingRemovesIt) {
    HintPointer pointer(*popups);
    const int layerChildren = popups->layer(HintPointer::kLayer).getNumChildren();
    Shape& target = place(1000.0f, 400.0f);
    pointer.show(&target, true, "home.hint_1", true, false);
    MovieClip* shown = pointer.clip();
    ASSERT_NE(shown, nullptr);
    pointer.show(&target, true, "home.hint_2", true, false);
    EXPECT_EQ(pointer.clip(), shown);
    DisplayObject* box = shown->getChildByName(HintPointer::kTextBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_LE(box->getStageBounds().right, 1024.5f);
    pointer.hide();
    EXPECT_EQ(pointer.clip(), nullptr);
    EXPECT_EQ(popups->layer(HintPointer::kLayer).getNumChildren(), layerChildren);
    pointer.show(&place(500.0f, 400.0f), true, "", true, false);
    ASSERT_NE(pointer.clip(), nullptr);
    EXPECT_FALSE(pointer.clip()->getChildByName(HintPointer::kTextBox)->isVisible());

    // A hide that names its target (the loadout popup's does) and a show of that target again shows the
    // pointer: keeping the named target as shown would leave it hidden for good.
    pointer.show(&target, false, "", true, false);
    EXPECT_EQ(pointer.clip(), nullptr);
    pointer.show(&target, true, "home.hint_1", true, false);
    EXPECT_NE(pointer.clip(), nullptr);
}

// The free operations act on the pointer made for the running popup manager, and do nothing without one.
TEST_F(HintPointerTest, TheRunningManagersPointerIsShownAndHidden) {
    Shape& target = place(500.0f, 400.0f);
    showHintPointer(&target, true, "home.hint_1", true, true); // no pointer stands: nothing happens
    hideHintPointer();
    HintPointer pointer(*popups);
    showHintPointer(&target, true, "home.hint_1", true, true);
    ASSERT_NE(pointer.clip(), nullptr);
    EXPECT_EQ(pointer.target(), &target);
    EXPECT_EQ(pointer.shownVariant(), HintPointer::kLeft);
    hideHintPointer();
    EXPECT_EQ(pointer.clip(), nullptr);
    EXPECT_EQ(pointer.target(), nullptr);
}

TEST_F(HintPointerTest, BadgesShowOnlyForTheStepsThatAllowThem) {
    for (int step = -1; step < 20; ++step) {
        setHintStep(step);
        const bool allowed = step == -1 || step == 3 || step == 5 || step == 6 || step > 7;
        EXPECT_EQ(hintStepAllowsBadges(), allowed) << step;
    }
}

// The home screen points at the button of its step, removes the pointer without a step, under a popup on
// top, and for the play hint while the side menu is open.
TEST_F(HintPointerTest, TheHomeScreenPointsAtTheButtonOfItsStep) {
    screen = std::make_unique<HomeLayoutScreen>();
    stage.root().addChildAt(screen.get(), 0);
    HintPointer* pointer = screen->hintPointer();
    ASSERT_NE(pointer, nullptr);
    const struct {
        int step;
        int role; // -1: no pointer
        bool held;
    } cases[] = {
        {kNoHintStep, -1, false},       {0, kHomePlayButton, false},          {1, kHomePulsingButton, false},
        {2, kHomeCharactersButton, false}, {4, kHomeCharactersButton, true},  {5, kHomeCounterButton3, false},
        {6, kHomeEntryIndexButton, false}, {13, kHomeSocialGroupButton, false}, {12, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        pointer->hide();
        setHintStep(c.step);
        screen->updateHintPointer(c.held, 0.016f);
        if (c.role < 0) {
            EXPECT_EQ(pointer->clip(), nullptr);
        } else {
            EXPECT_EQ(pointer->target(), screen->findRoleButton(c.role));
            EXPECT_NE(pointer->clip(), nullptr);
        }
    }
    // Held: the pulsing button's hint waits.
    pointer->hide();
    setHintStep(1);
    screen->updateHintPointer(true, 0.016f);
    EXPECT_EQ(pointer->clip(), nullptr);
    // The play hint waits for the side menu to close.
    setHintStep(0);
    screen->toggleSideMenu(true, false);
    screen->updateHintPointer(false, 0.016f);
    EXPECT_EQ(pointer->clip(), nullptr);
    screen->toggleSideMenu(true, true);
    screen->updateHintPointer(false, 0.016f);
    EXPECT_EQ(pointer->target(), screen->findRoleButton(kHomePlayButton));
    // A popup on top that shows no hint of its own removes the pointer.
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(301), false, false, false));
    screen->updateHintPointer(false, 0.016f);
    EXPECT_EQ(pointer->clip(), nullptr);
}

} // namespace
} // namespace ql::test
