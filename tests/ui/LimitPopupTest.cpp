/*
 * Presses buttons on a LimitPopup and checks what the popup manager then holds. Below the limit
 * the main button brings up a text notice; otherwise it brings up the notice widget and hands on
 * to the target popup if one is open. Any other button just closes the popup. The rows of the main
 * test share one manager, so each must empty it before the next begins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ui/Button.h"
#include "ui/LimitPopup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

class LimitPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(400, 300);
        manager = ql::test::testPopupManager();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
    PopupManager* manager = nullptr;
};

TEST_F(LimitPopupTest, TheMainButtonShowsTheNoticeBelowTheLimitElseTheWidgetAndHandsOn) {
    const struct {
        int limit;
        int count;
        bool targetOpen;
        bool notice;  // the limit notice is shown
        bool widget;  // the notice widget is shown
        int handed;   // objects handed to the kind-16 popup
    } cases[] = {
        {5, 3, true, true, false, 0},
        {5, 5, true, false, true, 1},  // at the limit
        {0, 0, true, false, true, 1},  // no limit
        {-1, 0, true, false, true, 1}, // a negative limit counts as none
        {5, 9, false, false, true, 0}, // nothing to hand to
    };
    for (const auto& c : cases) {
        if (c.targetOpen) {
            manager->showPopup(std::make_unique<TextPopup>(limit_popup::kTargetKind, String("list")));
        }
        int handed = 0;
        auto made = std::make_unique<LimitPopup>(
            manager, [&] { return LimitState{c.limit, c.count}; },
            [&](Popup& target) { handed += target.getPopupKind() == limit_popup::kTargetKind ? 1 : 100; });
        // The manager takes ownership in showPopup, so the test keeps a plain pointer for the
        // presses.
        LimitPopup* popup = made.get();
        ASSERT_TRUE(manager->showPopup(std::move(made)));
        ASSERT_NE(popup->mainButton(), nullptr);
        EXPECT_TRUE(popup->keepsHomeBarVisible());
        popup->onButtonPressed(*popup->mainButton());
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
        auto* notice = static_cast<TextPopup*>(manager->findPopupByType(limit_popup::kNoticeKind));
        EXPECT_EQ(notice != nullptr, c.notice) << c.limit << " " << c.count;
        if (notice != nullptr) {
            EXPECT_STREQ(notice->getText().c_str(), LimitPopup::noticeText({c.limit, c.count}).c_str());
        }
        Popup* widget = manager->findPopupByType(limit_popup::kNoticeWidgetKind);
        EXPECT_EQ(widget != nullptr, c.widget) << c.limit << " " << c.count;
        if (widget != nullptr) {
            float width = 0, height = 0;
            PopupManager::usableScreen(width, height);
            EXPECT_FLOAT_EQ(widget->getX(), std::floor(width * 0.5f));
        }
        EXPECT_EQ(handed, c.handed) << c.limit << " " << c.count;
        // The pointer is still usable here because the manager has not been updated since the
        // first press.
        popup->onButtonPressed(*popup->mainButton()); // closing: nothing more
        EXPECT_EQ(handed, c.handed);
        manager->closeAll();
        // Closing takes time, so the manager is stepped until it is empty, for at most 200 x 0.05
        // = 10 seconds. The callbacks refer to this row's locals, so no popup may live on into the
        // next row.
        for (int i = 0; i < 200 && manager->getPopupCount() > 0; ++i) {
            manager->update(0.05f);
        }
        ASSERT_EQ(manager->getPopupCount(), 0);
    }
}

TEST_F(LimitPopupTest, AnyOtherButtonOnlyCloses) {
    int reads = 0;
    // With a count of 1 under a limit of 5 the main button would show the notice, so a press
    // wrongly treated as the main one would be noticed.
    auto made = std::make_unique<LimitPopup>(manager, [&] { ++reads; return LimitState{5, 1}; }, nullptr);
    LimitPopup* popup = made.get();
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    Button other;
    popup->onButtonPressed(other);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(manager->findPopupByType(limit_popup::kNoticeKind), nullptr);
}

TEST(LimitPopup, TheNoticeNamesCountAndLimit) {
    // The state is given as limit, then count, while the text names the count first.
    EXPECT_STREQ(LimitPopup::noticeText({5, 3}).c_str(), "3 of 5 used");
}

} // namespace
} // namespace ql::test
