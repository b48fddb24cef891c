/*
 * Drives a page stack panel and a request panel by hand: each test builds the panel, calls its
 * button handlers or update() directly, and reads the result back from the panel and from a list
 * of strings. Pages and service callbacks append to that list, so it shows the order of calls as
 * well as their number. The lists are locals that the panels reach by pointer or reference, so
 * each must be declared before its panel and outlive it.
 */
#include <gtest/gtest.h>

#include "MemoryTexts.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/PanelScreens.h"
#include "ui/RequestPanel.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class PanelScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts_.texts["TID_PAGE_STACK_TITLE"] = String("Pages");
        texts_.texts["TID_PAGE_ONE"] = String("First page");
        texts_.texts["TID_PAGE_TWO"] = String("Second page");
    }
    MemoryTexts texts_;
};

// A page that records what the panel asks of it.
class PanelScreensPage : public StackPage {
public:
    // Both pointers are kept as given, not copied: the key must be a string that lives on, such as
    // a literal, and the log must outlast the page because the destructor still writes to it.
    PanelScreensPage(const char* titleKey, bool backShown, std::vector<std::string>* log)
        : titleKey_(titleKey), backShown_(backShown), log_(log) {}
    ~PanelScreensPage() override { log_->push_back(std::string("deleted ") + titleKey_); }
    void setUpPage() override { log_->push_back(std::string("set up ") + titleKey_); }
    bool showsBackButton() const override { return backShown_; }
    String pageTitleKey() const override { return String(titleKey_); }
    void onPanelClosing() override { log_->push_back(std::string("closing ") + titleKey_); }
    void update(float dt) override { updated += dt; }
    float updated = 0.0f;

private:
    const char* titleKey_;
    bool backShown_;
    std::vector<std::string>* log_;
};

TEST_F(PanelScreensTest, PageStackShowsTheTopPageAndGoesBackOrClosesOnTheLastOne) {
    struct Case {
        bool closeOnLastBack;
        int pages;
        // Read only when pages is 2; the first page is built with its back button allowed in every
        // row.
        bool secondShowsBack;
        bool backShown;  // over the top page
        int pagesAfterBack;
        bool closedAfterBack;
        const char* titleAfterBack;
    };
    const Case cases[] = {
        {false, 1, true, false, 1, false, "First page"}, // one page: nothing happens
        {true, 1, true, false, 1, true, "First page"},   // one page: the panel closes
        {false, 2, true, true, 1, false, "First page"},  // the top page goes, the first shows again
        {true, 2, false, false, 1, false, "First page"}, // the top page hides the back button
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        PageStackPanel panel(c.closeOnLastBack, true);
        EXPECT_EQ(panel.getPopupKind(), 15);
        EXPECT_FALSE(panel.reservedFlag());
        ASSERT_NE(panel.titleField(), nullptr);
        // With no page pushed yet the title is the panel's own text; from the first push on it
        // follows the top page's key.
        EXPECT_EQ(panel.titleField()->getText().view(), "Pages");
        panel.pushPage(std::make_unique<PanelScreensPage>("TID_PAGE_ONE", true, &log));
        if (c.pages == 2) {
            panel.pushPage(std::make_unique<PanelScreensPage>("TID_PAGE_TWO", c.secondShowsBack, &log));
            EXPECT_EQ(panel.titleField()->getText().view(), "Second page");
        }
        ASSERT_NE(panel.stackBackButton(), nullptr);
        EXPECT_EQ(panel.stackBackButton()->isVisible(), c.backShown);
        EXPECT_EQ(panel.canGoBack(), c.backShown);
        EXPECT_EQ(panel.pageContainer()->getNumChildren(), 1); // only the top page is shown
        EXPECT_EQ(panel.pageContainer()->getChildAt(0), panel.topPage());
        // The handler is called directly, so a hidden button still acts. In the fourth row the top
        // page hides it, yet the press removes that page and the count drops from 2 to 1.
        panel.onButtonPressed(*panel.stackBackButton());
        EXPECT_EQ(panel.pageCount(), c.pagesAfterBack);
        // Either state counts, so the check does not depend on whether closing is already over
        // when the handler returns.
        EXPECT_EQ(panel.isClosing() || panel.isClosed(), c.closedAfterBack);
        EXPECT_EQ(panel.titleField()->getText().view(), c.titleAfterBack);
        EXPECT_FALSE(panel.stackBackButton()->isVisible()); // one page left
        if (c.pages == 2) {
            // Covering a page does not delete it: page one has no "deleted" entry and is set up a
            // second time once page two is gone. setUpPage() therefore has to cope with repeated
            // calls on the same object.
            EXPECT_EQ(log, (std::vector<std::string>{"set up TID_PAGE_ONE", "set up TID_PAGE_TWO",
                                                     "deleted TID_PAGE_TWO", "set up TID_PAGE_ONE"}));
        }
    }
}

TEST_F(PanelScreensTest, PlainStackPageShowsItsTextUnderItsTitle) {
    PageStackPanel panel(true, true);
    panel.pushPage(std::make_unique<TextStackPage>(String("TID_PAGE_TWO"), String("Code sent.")));
    ASSERT_NE(panel.topPage(), nullptr);
    ASSERT_NE(panel.topPage()->getClip(), nullptr);
    const TextField* text = panel.topPage()->getClip()->findTextField(panel_screens::kPageText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText().view(), "Code sent.");
    EXPECT_EQ(panel.titleField()->getText().view(), "Second page");
}

TEST_F(PanelScreensTest, PageStackCloseButtonTellsTheTopPageAndTheBackKeyNeedsTheContainer) {
    std::vector<std::string> log;
    // The second argument decides on the close button: with false it still exists, but is neither
    // visible nor interactive.
    PageStackPanel hidden(false, false);
    ASSERT_NE(hidden.stackCloseButton(), nullptr);
    EXPECT_FALSE(hidden.stackCloseButton()->isVisible());
    EXPECT_FALSE(hidden.stackCloseButton()->isInteractive());

    PageStackPanel panel(false, true);
    EXPECT_TRUE(panel.stackCloseButton()->isVisible());
    panel.pushPage(std::make_unique<PanelScreensPage>("TID_PAGE_ONE", true, &log));
    auto second = std::make_unique<PanelScreensPage>("TID_PAGE_TWO", true, &log);
    // Taken before the move empties the unique_ptr; it stays usable as long as the panel keeps the
    // page on its stack.
    PanelScreensPage* top = second.get();
    panel.pushPage(std::move(second));
    panel.update(0.25f);
    EXPECT_FLOAT_EQ(top->updated, 0.25f); // the top page runs with the panel
    // The back key does nothing while the page container is hidden.
    panel.pageContainer()->setVisible(false);
    // Two pages are stacked and the top one allows going back, so the hidden container is what
    // holds the count at 2.
    panel.onBackButton(*panel.stackBackButton());
    EXPECT_EQ(panel.pageCount(), 2);
    panel.pageContainer()->setVisible(true);
    panel.onButtonPressed(*panel.stackCloseButton());
    EXPECT_TRUE(panel.isClosing() || panel.isClosed());
    // As the last entry it also shows that page two was told before any deletion, and that page
    // one was not told after it.
    EXPECT_EQ(log.back(), "closing TID_PAGE_TWO");
}

// The threshold is compared with the time gathered before the current frame, and must be exceeded.
// Frames of 0.5 s start at 0, 0.5, 1.0 and 1.5 s, so the fourth sends; with 0.25, 0.8 and 0.1 the
// third starts at 1.05 s and sends.
TEST_F(PanelScreensTest, WaitingRequestSendsItsTimeoutOnTheFirstFrameBeyondTheThreshold) {
    struct Case {
        bool viewSent;
        bool replied;
        std::vector<float> frames;
        int timeoutFrame; // 1-based; 0: never
    };
    const Case cases[] = {
        {true, false, {0.5f, 0.5f, 0.5f, 0.5f}, 4}, // at 1.0 s exactly nothing; the next frame sends
        {true, false, {0.25f, 0.8f, 0.1f}, 3},      // 1.05 s reached before the third frame
        {true, true, {0.5f, 0.5f, 0.5f, 0.5f}, 0},  // the reply came: no timeout
        {false, false, {0.5f, 0.5f, 0.5f, 0.5f}, 0}, // the view request did not go: nothing to wait for
    };
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        RequestPanel::WaitServices services;
        // Records the call even when it reports failure, so each row has one entry after
        // construction. Service 11, type 14302 and LongId(7, 91) give "11/14302 7:91".
        services.sendId = [&](int service, int type, const LongId& id) {
            sent.push_back(std::to_string(service) + "/" + std::to_string(type) + " " + std::to_string(id.high) + ":" +
                           std::to_string(id.low));
            return c.viewSent;
        };
        services.sendIdAndText = [&](int service, int type, const LongId& id, const String& text) {
            sent.push_back(std::to_string(service) + "/" + std::to_string(type) + " " + std::to_string(id.high) + ":" +
                           std::to_string(id.low) + " " + std::string(text.view()));
            return true;
        };
        const bool replied = c.replied;
        services.replyArrived = [replied] { return replied; };
        RequestPanel panel(LongId(7, 91), String("asked from the ranking"), std::move(services));
        EXPECT_EQ(panel.getPopupKind(), 33);
        // The constructor has already sent the view request: a true result leaves the panel
        // waiting in state 3, a false one leaves it in state 1, where no timeout is due.
        EXPECT_EQ(panel.requestState(), c.viewSent ? 3 : 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], "11/14302 7:91");
        for (GameButton* b : {panel.actionButton(), panel.closeButton(0), panel.closeButton(1)}) {
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(b->isVisible());
        }
        int sentAt = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            panel.update(c.frames[i]);
            // Keeps the first frame after which a second message is present; the index is raised
            // by one so that 0 can mean never.
            if (sentAt == 0 && sent.size() == 2) {
                sentAt = static_cast<int>(i) + 1;
            }
        }
        EXPECT_EQ(sentAt, c.timeoutFrame);
        if (c.timeoutFrame != 0) {
            EXPECT_EQ(sent.size(), 2u); // once
            EXPECT_EQ(sent[1], "11/14317 7:91 asked from the ranking");
            EXPECT_EQ(panel.requestState(), 4);
            EXPECT_TRUE(panel.isClosing() || panel.isClosed());
        } else {
            EXPECT_FALSE(panel.isClosing() || panel.isClosed());
        }
    }
}

} // namespace
} // namespace ql::test
