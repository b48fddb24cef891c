/*
 * Drives a TwoPagePopup frame by frame with a fake model and a fake transition that count their
 * calls. The popup asks the model for a transition when it shows page 0, advances it in update,
 * moves to page 1 on the update after it ends, and closes once the model reports that it is
 * finished. A touch or a page button cuts this path short, and without a model only the buttons
 * move it on.
 */
#include <gtest/gtest.h>

#include "ui/Button.h"
#include "ui/TwoPagePopup.h"
#include "ui/UiEvents.h"

namespace ql::test {
namespace {

// A transition that ends after `frames` advances; it counts finishes.
struct TwoPageTestTransition : TwoPageTransition {
    // Counts down before it is compared, so 3 ends on the third advance and 0 would end on the
    // first.
    int frames = 0;
    // Points at the model's counter, because the popup owns the transition and the test has no
    // hold on it. It must be set before finish is called, and the model must outlive the
    // transition.
    int* finishes = nullptr;
    bool advance(float) override { return --frames <= 0; }
    void finish() override { ++*finishes; }
};

struct TwoPageTestModel : TwoPageModel {
    int updates = 0;
    int made = 0;
    int finishes = 0;
    bool done = false;
    void update(float) override { ++updates; }
    std::unique_ptr<TwoPageTransition> makeTransition(MovieClip&) override {
        ++made;
        auto t = std::make_unique<TwoPageTestTransition>();
        t->frames = 3;
        t->finishes = &finishes;
        return t;
    }
    bool finished() const override { return done; }
};

TEST(TwoPagePopup, PlaysPageZeroThenGoesToPageOneAndClosesOnceTheModelIsDone) {
    TwoPageTestModel model;
    TwoPagePopup popup(&model);
    ASSERT_NE(popup.getClip(), nullptr);
    EXPECT_EQ(popup.getPopupKind(), two_page_popup::kKind);
    EXPECT_EQ(popup.currentPage(), 0);
    // The constructor already shows page 0 and asks for its transition, before any update.
    EXPECT_EQ(model.made, 1);
    ASSERT_NE(popup.pagePart(0), nullptr);
    ASSERT_NE(popup.pagePart(1), nullptr);
    EXPECT_TRUE(popup.pagePart(0)->isVisible());
    EXPECT_FALSE(popup.pagePart(1)->isVisible());
    ASSERT_NE(popup.extraButton(), nullptr);
    EXPECT_STREQ(popup.pageButton(0)->caption().c_str(), "Next");
    EXPECT_STREQ(popup.pageButton(1)->caption().c_str(), "Done");
    for (int i = 0; i < 3; ++i) {
        // Checked before each update: the transition runs through three of them, and the third
        // ends it without changing the page.
        EXPECT_TRUE(popup.transitionRunning()) << i;
        popup.update(0.02f);
    }
    EXPECT_FALSE(popup.transitionRunning());
    EXPECT_EQ(popup.currentPage(), 0);
    popup.update(0.02f); // no transition left: on to page 1, which has none
    EXPECT_EQ(popup.currentPage(), 1);
    EXPECT_TRUE(popup.pagePart(1)->isVisible());
    EXPECT_FALSE(popup.pagePart(0)->isVisible());
    popup.update(0.02f);
    EXPECT_FALSE(popup.isClosing() || popup.isClosed()); // the model is not done yet
    model.done = true;
    popup.update(0.02f);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
    // The model is updated on each popup update, also while a transition runs: three for the
    // transition, one for the page change, one while not done and one that closes.
    EXPECT_EQ(model.updates, 6);
    EXPECT_EQ(model.made, 1);
}

TEST(TwoPagePopup, ATouchSkipsTheTransitionAndTheSamePageOrAnUnknownOneChangesNothing) {
    TwoPageTestModel model;
    TwoPagePopup popup(&model);
    TouchEvent touch;
    popup.onTouchEnd(touch);
    // The touch only records the request. The next update finishes the transition, which is why
    // the finish count is read after it.
    EXPECT_TRUE(popup.skipRequested());
    popup.update(0.02f);
    EXPECT_FALSE(popup.transitionRunning());
    EXPECT_EQ(model.finishes, 1);
    popup.showPage(0, false); // current page, not forced: nothing
    EXPECT_EQ(model.made, 1);
    popup.showPage(0, true); // forced: its transition again
    EXPECT_EQ(model.made, 2);
    popup.showPage(2, false); // reported, nothing shown
    EXPECT_EQ(popup.currentPage(), 0);
    EXPECT_TRUE(popup.pagePart(0)->isVisible());
    EXPECT_TRUE(TwoPagePopup::pageName(2).isEmpty());
    // The transition started by the forced showPage above is still running here, so leaving the
    // page raises the finish count from 1 to 2.
    popup.showPage(1, false); // the running transition is finished first
    EXPECT_EQ(model.finishes, 2);
    EXPECT_EQ(popup.currentPage(), 1);
    EXPECT_FALSE(popup.transitionRunning());
}

TEST(TwoPagePopup, ItsButtonsMoveOnAndCloseAndANullModelShowsThePages) {
    TwoPagePopup popup(nullptr);
    EXPECT_EQ(popup.currentPage(), 0);
    EXPECT_FALSE(popup.transitionRunning());
    ASSERT_NE(popup.pageButton(0), nullptr);
    // The button changes the page at once, with no update in between.
    popup.onButtonPressed(*popup.pageButton(0));
    EXPECT_EQ(popup.currentPage(), 1);
    popup.update(0.02f); // no model: never done by itself
    EXPECT_FALSE(popup.isClosing() || popup.isClosed());
    popup.onButtonPressed(*popup.pageButton(1));
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
}

} // namespace
} // namespace ql::test
