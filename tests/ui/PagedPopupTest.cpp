/*
 * Follows pages through a paged popup's stack: pushed, faded in, held while loading, covered,
 * closed and deleted. Probe pages write what happens to them into a log owned by the fixture,
 * which remains readable after a page is gone. A push during a page change is refused and its page
 * deleted, so tests call settle before they push again. Closing a page takes effect on the next
 * update, which is why a manager frame follows a close. Most tests drive frames through the popup
 * manager; a few build a popup directly and update it themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestPopupManager.h"
#include "ui/Button.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/StyledTextField.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// What the pages saw, shared by every page of a test.
struct PageLog {
    std::vector<int> deleted;
    std::vector<int> pushed;
    int hidden = 0;
    int updates = 0;
    int touchBegins = 0;
    int touchEnds = 0;
};

class ProbePage final : public TabPage {
public:
    ProbePage(int id, PageLog& log) : TabPage(id), log_(log) {
        ShapeItem item;
        item.rect = {-100, -80, 100, 80};
        body_.setItems({item});
        addChild(&body_);
    }
    ~ProbePage() override {
        // The body is a member that dies before the base class, so it is detached first. The id is
        // logged here, which makes the log show the moment of deletion.
        removeAllChildren();
        log_.deleted.push_back(getPageId());
    }
    void update(float) override { ++log_.updates; }
    bool onPushed() override {
        log_.pushed.push_back(getPageId());
        return true;
    }
    void onHidden() override { ++log_.hidden; }
    bool isBusy() const override { return busy; }
    bool onBackPressed() override { return handlesBack; }
    void fillTitle(TextField* field) override {
        if (field != nullptr) field->setText(String::format("page %d", getPageId()));
    }
    bool onTouchBegin(const TouchEvent&) override {
        // The count goes up before the answer, so a page that declines a touch still shows that it
        // was asked.
        ++log_.touchBegins;
        return consumesTouches;
    }
    bool onTouchEnd(const TouchEvent&) override {
        ++log_.touchEnds;
        return consumesTouches;
    }

    bool busy = false;
    bool handlesBack = false;
    bool consumesTouches = false;

private:
    // The log must outlive the page. It is a fixture member, and TearDown destroys the manager
    // with its popups before the fixture's members go.
    PageLog& log_;
    Shape body_;
};

class PagedPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        manager = testPopupManager();
    }
    void TearDown() override {
        // The mover may capture a test's locals, which are already gone at this point, so it is
        // cleared before the manager and its popups are destroyed. The stage is unset last.
        PopupManager::setHomeBarMover(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    std::unique_ptr<ProbePage> page(int id) { return std::make_unique<ProbePage>(id, log); }
    // Frames of the popup manager until the popup's page change has ended (bounded).
    int settle(PagedPopup& popup) {
        int frames = 0;
        // The limit of 200 frames, 10 seconds of popup time, stops a page that stays busy from
        // hanging the test.
        while (popup.inTransition() && frames < 200) {
            manager->update(0.05f);
            ++frames;
        }
        return frames;
    }

    Stage stage;
    PopupManager* manager = nullptr;
    PageLog log;
};

TEST_F(PagedPopupTest, ASecondPageInTheSameFrameIsDeletedAndTheFirstFadesIn) {
    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupKind(), 4);
    auto first = page(1);
    // The raw pointer is taken before ownership moves into the popup; it is valid for as long as
    // the popup keeps the page.
    ProbePage* shown = first.get();
    EXPECT_TRUE(popup->push(std::move(first)));
    EXPECT_FALSE(shown->isVisible()); // until its fade begins
    EXPECT_FALSE(popup->push(page(2)));
    EXPECT_EQ(log.deleted, std::vector<int>{2});
    // The refused page was never told that it had been pushed; its deletion is all it logs.
    EXPECT_EQ(log.pushed, std::vector<int>{1});
    EXPECT_EQ(popup->pageCount(), 1);
    // The fade takes more than two frames, so the page was not simply switched on.
    EXPECT_GT(settle(*popup), 2);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FLOAT_EQ(shown->getAlpha(), 1.0f);
    ASSERT_NE(popup->titleField(), nullptr);
    EXPECT_EQ(std::string(popup->titleField()->getText().c_str()), "page 1");
    // Idle: the top page is updated each frame.
    manager->update(0.05f);
    // One update in total, although settle ran several frames before: the page is not updated
    // while it fades in.
    EXPECT_EQ(log.updates, 1);
}

TEST_F(PagedPopupTest, ABusyPageStaysHiddenAtTheWaitUntilItsDataArrive) {
    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    popup->push(page(1));
    settle(*popup);
    auto second = page(2);
    ProbePage* waiting = second.get();
    // Set before the push, so the change already finds the page busy when it reaches its wait.
    waiting->busy = true;
    popup->push(std::move(second));
    EXPECT_EQ(log.hidden, 1); // the page below was told at once
    // Twenty frames are a full second, long enough for the old page to fade out and the change to
    // stop at the wait, step 1.
    for (int i = 0; i < 20; ++i) {
        manager->update(0.05f);
    }
    EXPECT_TRUE(popup->inTransition());
    EXPECT_EQ(popup->transition()->currentStep(), 1u);
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_FALSE(popup->page(0)->isVisible()); // faded out
    // A page pushed while the transition runs is discarded and never shown.
    EXPECT_FALSE(popup->push(page(3)));
    EXPECT_EQ(log.deleted, std::vector<int>{3});
    waiting->busy = false;
    settle(*popup);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(popup->topPage(), waiting);
}

TEST_F(PagedPopupTest, BackWithOnePageClosesThePopupOnTheNextFrameWithoutATransition) {
    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    popup->push(page(1));
    settle(*popup);
    popup->topPage()->setVisible(true);
    ASSERT_NE(popup->backButton(), nullptr);
    popup->onButtonPressed(*popup->backButton());
    EXPECT_TRUE(popup->topPage()->isClosing());
    // The button press only marks the page as closing. Deletion waits for the next frame, so the
    // page is still valid right after the press.
    EXPECT_TRUE(log.deleted.empty());
    manager->update(0.05f); // the page goes, and the popup with it
    EXPECT_EQ(log.deleted, std::vector<int>{1});
    // Both pointers are dead from here on, so the test asks the manager and does not touch the
    // popup.
    EXPECT_EQ(manager->findOpenPopupType4(), nullptr);
}

TEST_F(PagedPopupTest, APageThatHandlesBackItselfStays) {
    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    auto only = page(1);
    only->handlesBack = true;
    popup->push(std::move(only));
    settle(*popup);
    popup->goBack();
    manager->update(0.05f);
    // The page answered the back request itself, so it is not marked as closing, and the popup
    // stays open although this was its last page.
    EXPECT_EQ(popup->pageCount(), 1);
    EXPECT_FALSE(popup->topPage()->isClosing());
}

TEST_F(PagedPopupTest, UnframedBackButtonFollowsTheDepthOfTheStack) {
    PopupManager::destroyInstance();
    manager = testPopupManager();
    PagedPopup* popup = createPagedPopup(false);
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->isFramed());
    Button* back = popup->backButton();
    ASSERT_NE(back, nullptr);
    for (int id = 1; id <= 3; ++id) {
        popup->push(page(id));
        // Each page has to finish its change before the next push, or that push would be refused
        // and the stack would not reach three.
        settle(*popup);
    }
    EXPECT_TRUE(back->isVisible());
    // Closing the top of three: the page below fades in, the back button stays (two pages remain).
    popup->topPage()->close();
    manager->update(0.05f);
    EXPECT_TRUE(popup->inTransition());
    EXPECT_FALSE(popup->push(page(9))); // discarded during the back transition too
    settle(*popup);
    // Page 9 is refused and deleted on the spot, while page 3 is still in the closing change and
    // goes later, hence the order 9, 3.
    EXPECT_EQ(log.deleted, (std::vector<int>{9, 3}));
    EXPECT_EQ(popup->topPage()->getPageId(), 2);
    EXPECT_TRUE(popup->topPage()->isVisible());
    EXPECT_TRUE(back->isVisible());
    // Closing again to one page: the back button fades out and stays so.
    popup->topPage()->close();
    manager->update(0.05f);
    settle(*popup);
    EXPECT_EQ(popup->pageCount(), 1);
    EXPECT_TRUE(popup->topPage()->isVisible());
    EXPECT_FALSE(back->isVisible());
    // More idle frames make sure that the regular update does not bring the faded button back.
    for (int i = 0; i < 5; ++i) manager->update(0.05f);
    EXPECT_FALSE(back->isVisible());
}

TEST_F(PagedPopupTest, FinishingAPendingTransitionCancelsTheWaitAndShowsThePage) {
    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    auto busy = page(1);
    busy->busy = true;
    ProbePage* shown = busy.get();
    popup->push(std::move(busy));
    // No frame has run and the page is still busy, so this call alone has to skip the wait and
    // leave the page fully opaque.
    popup->finishPendingTransition();
    EXPECT_FALSE(popup->inTransition());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FLOAT_EQ(shown->getAlpha(), 1.0f);
}

TEST_F(PagedPopupTest, HomeBarTouchesAndNullPages) {
    auto popup = std::make_unique<PagedPopup>();
    // No page: the home bar rises, a touch is consumed and reaches nothing.
    EXPECT_TRUE(popup->liftsHomeBar());
    TouchEvent touch;
    EXPECT_TRUE(popup->onTouchBegin(touch));
    EXPECT_TRUE(popup->onTouchEnd(touch));
    bool pushed = true;
    // A null page is refused with one logged error, and the stack stays empty.
    EXPECT_EQ(errorsDuring([&] { pushed = popup->push(nullptr); }), 1);
    EXPECT_FALSE(pushed);
    EXPECT_EQ(popup->pageCount(), 0);
    auto kept = page(4);
    ProbePage* top = kept.get();
    popup->push(std::move(kept));
    EXPECT_FALSE(popup->liftsHomeBar()); // page 4 keeps the bar below
    // With a page on top the popup passes on the page's answer; the empty popup above consumed the
    // touch itself.
    EXPECT_FALSE(popup->onTouchBegin(touch)); // the page decides
    top->consumesTouches = true;
    EXPECT_TRUE(popup->onTouchBegin(touch));
    popup->finishPendingTransition();
    popup->onCovered();
    // Covering the popup tells the top page that it is hidden, just as a page pushed above it
    // would.
    EXPECT_EQ(log.hidden, 1);
    popup.reset();
    EXPECT_EQ(log.deleted, std::vector<int>{4}); // the popup owns its pages
}

TEST_F(PagedPopupTest, TheHomeBarFollowsTheTopPageAndComesDownWithThePopup) {
    bool lifted = false;
    PopupManager::setHomeBarMover([&](bool lift) { lifted = lift; });
    struct Case {
        std::vector<int> pages;
        int backs; // pages closed with the back button before the look at the bar
        bool liftedWhileOpen;
    } cases[] = {{{4}, 0, false}, {{2}, 0, true}, {{2, 4}, 0, false}, {{2, 4}, 1, true}, {{4, 2}, 1, false}};
    for (const Case& c : cases) {
        PagedPopup* popup = createPagedPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(lifted); // an empty popup lifts it
        for (int id : c.pages) {
            popup->push(page(id));
            settle(*popup);
        }
        for (int i = 0; i < c.backs; ++i) {
            popup->goBack();
            manager->update(0.05f);
            // The frame before this starts the closing change, and settle finishes it, so the next
            // back or the look at the bar sees the new top page.
            settle(*popup);
        }
        EXPECT_EQ(lifted, c.liftedWhileOpen) << c.pages.size() << " pages, top " << popup->topPage()->getPageId();
        ASSERT_NE(popup->closeButton(), nullptr);
        popup->onButtonPressed(*popup->closeButton());
        for (int i = 0; i < 10; ++i) manager->update(0.05f);
        EXPECT_EQ(manager->findOpenPopupType4(), nullptr);
        // The bar comes down with the popup whatever the last page wanted, so the next case starts
        // from a lowered bar.
        EXPECT_FALSE(lifted) << c.pages.size() << " pages, " << c.backs << " back";
    }
}

TEST_F(PagedPopupTest, ATouchThroughTheStageReachesThePageOnce) {
    PagedPopup* popup = createPagedPopup();
    ASSERT_NE(popup, nullptr);
    auto first = page(1);
    ProbePage* shown = first.get();
    popup->push(std::move(first));
    settle(*popup);
    for (int i = 0; i < 10; ++i) manager->update(0.05f); // past the opening pop
    // The bounds are read after the opening has ended, because a popup that is still popping open
    // would give a different box.
    const QuadRect box = shown->getStageBounds();
    TouchEvent touch;
    touch.x = (box.left + box.right) * 0.5f;
    touch.y = (box.top + box.bottom) * 0.5f;
    touch.phase = 1;
    // Both answers are tried because a declined touch may be offered further along; either way the
    // page must see it exactly once.
    for (bool consumes : {false, true}) {
        log.touchBegins = log.touchEnds = 0;
        shown->consumesTouches = consumes;
        stage.offerTouchBegan(touch);
        touch.phase = 3;
        stage.offerTouchEnded(touch);
        EXPECT_EQ(log.touchBegins, 1) << consumes;
        EXPECT_EQ(log.touchEnds, 1) << consumes;
    }
    // Offered outside the stage's routing, the popup hands the touch to its page.
    log.touchBegins = 0;
    shown->consumesTouches = true;
    EXPECT_TRUE(popup->onTouchBegin(touch));
    EXPECT_EQ(log.touchBegins, 1);
}

class ThirdButtonPopup final : public PagedPopup {
public:
    explicit ThirdButtonPopup(bool framed) : PagedPopup(framed) {}
    // Replaces the inherited action with a counter, so a press can be traced to this handler.
    void onHomeButton(Button&) override { ++thirdPresses; }
    int thirdPresses = 0;
};

TEST_F(PagedPopupTest, TheTitleLineIsStyledAndTheThirdButtonRunsThePanelsSecondAction) {
    for (bool framed : {true, false}) {
        ThirdButtonPopup popup(framed);
        EXPECT_FALSE(popup.isUnframed()) << framed; // either way the popup is its own frame
        // The title line lives in the frame's clip when the popup is framed and in the popup's own
        // clip otherwise.
        MovieClip* holder = framed ? popup.frame() : popup.getClip();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(popup.titleField(), nullptr);
        EXPECT_NE(dynamic_cast<StyledTextField*>(popup.titleField()), nullptr);
        EXPECT_NE(dynamic_cast<StyledTextField*>(popup.subtitleField()), nullptr);
        EXPECT_EQ(holder->findTextField(paged_popup::kTitle), popup.titleField());
        EXPECT_FALSE(popup.titleField()->isInteractive());
        ASSERT_NE(popup.thirdButton(), nullptr);
        EXPECT_FALSE(popup.thirdButton()->isVisible()); // until a page offers its action
        popup.onButtonPressed(*popup.thirdButton());
        EXPECT_EQ(popup.thirdPresses, 1);
        // A button that is not one of the popup's own must run no action and must not close it.
        Button stranger;
        popup.onButtonPressed(stranger);
        EXPECT_EQ(popup.thirdPresses, 1);
        EXPECT_FALSE(popup.isClosed());
    }
}

TEST_F(PagedPopupTest, ThePopupStandsAtHalfTheUsableWidth) {
    stage.setScale(2.0f);
    stage.setViewport(2048, 1152);
    stage.setInsets(47.0f, 0.0f, 0.0f, 0.0f); // 23.5 units count as 23
    PagedPopup popup;
    // The viewport is 2048 / 2 = 1024 units wide. Less the 23 of the inset that leaves 1001, and
    // half of it is 500.5.
    EXPECT_FLOAT_EQ(popup.getX(), (1024.0f - 23.0f) * 0.5f);
}

TEST_F(PagedPopupTest, OpeningAPagedPopupClosesTheOpenOneAndThePageStackTakesOnlyPages) {
    PagedPopup* first = openPagedPopup(page(1));
    ASSERT_NE(first, nullptr);
    PagedPopup* second = openPagedPopup(page(2));
    ASSERT_NE(second, nullptr);
    // The first popup is closed by the second opening, so its pointer is compared here and not
    // used again.
    EXPECT_NE(first, second);
    EXPECT_EQ(findPagedPopup(), second);
    EXPECT_EQ(manager->findOpenPopupType4(), second);
    // Through the manager: a plain object is no page; a page goes onto the open popup.
    // A page pushed while the first one still fades in is refused, and the push says so.
    EXPECT_TRUE(second->inTransition());
    EXPECT_FALSE(manager->pushPagedPopupPage(page(5)));
    EXPECT_EQ(second->pageCount(), 1);
    ASSERT_FALSE(log.deleted.empty());
    EXPECT_EQ(log.deleted.back(), 5); // deleted at once
    settle(*second);
    // The manager takes any display object, so a false answer is how the caller learns that this
    // one is no page.
    EXPECT_FALSE(manager->pushPagedPopupPage(std::make_unique<Sprite>()));
    EXPECT_TRUE(manager->pushPagedPopupPage(page(3)));
    EXPECT_FALSE(manager->pushPagedPopupPage(page(4))) << "discarded while the pages change";
    EXPECT_EQ(log.deleted.back(), 4);
    EXPECT_EQ(second->pageCount(), 2);
    settle(*second);
    // True means that a page was told to close; the frame and settle after it carry the change out
    // and bring the count down to one.
    EXPECT_TRUE(manager->closeTopPage());
    manager->update(0.05f);
    settle(*second);
    EXPECT_EQ(second->pageCount(), 1);
}

TEST_F(PagedPopupTest, EachPageHoldBringsTheModelViewInAndLetsItGoWhenItEnds) {
    int fadeIns = 0;
    int releases = 0;
    // The hooks belong to the class, not to one popup, and capture two local counters by
    // reference. They are set before the popup is built and cleared before the counters go.
    PagedPopup::setModelViewHooks([&] { ++fadeIns; }, [&] { ++releases; });
    {
        auto popup = std::make_unique<PagedPopup>();
        auto first = page(1);
        ProbePage* loading = first.get();
        loading->busy = true;
        popup->push(std::move(first));
        EXPECT_EQ(fadeIns, 1); // when the hold is built, before any frame
        // Half a second of frames passes without a release, since the busy page keeps the hold
        // waiting.
        for (int i = 0; i < 10; ++i) {
            popup->update(0.05f);
        }
        EXPECT_EQ(releases, 0) << "held while the page loads";
        loading->busy = false;
        for (int i = 0; i < 100 && popup->inTransition(); ++i) {
            popup->update(0.05f);
        }
        EXPECT_EQ(releases, 1) << "the hold ended";
        // A hold cancelled before it ran releases as well.
        auto second = page(2);
        second->busy = true;
        popup->push(std::move(second));
        EXPECT_EQ(fadeIns, 2);
        // The second hold has not run a frame yet, so this release comes from cancelling it and
        // not from reaching its end.
        popup->finishPendingTransition();
        EXPECT_EQ(releases, 2);
        popup.reset();
        // Destroying the popup releases once more although no hold is left, so releases can
        // outnumber fade-ins: three against two here.
        EXPECT_EQ(releases, 3) << "the popup's end";
    }
    PagedPopup::setModelViewHooks(nullptr, nullptr);
}

} // namespace
} // namespace ql::test
