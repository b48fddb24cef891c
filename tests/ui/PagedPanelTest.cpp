#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/PagedPanel.h"

namespace ql::test {
namespace {

// A page that ends when told to; it counts how many of its kind live.
struct PagedPanelTestPage : Sprite, TransientPage {
    explicit PagedPanelTestPage(int* live) : live_(live) { ++*live_; }
    ~PagedPanelTestPage() override { --*live_; }
    bool pageDone() const override { return done; }
    bool done = false;
    int* live_;
};

std::vector<std::string>& pagedPanelTestErrors() {
    static std::vector<std::string> errors;
    return errors;
}

struct PagedPanelTest : ::testing::Test {
    void SetUp() override {
        pagedPanelTestErrors().clear();
        previous = errorHook();
        setErrorHook([](const char* text) { pagedPanelTestErrors().emplace_back(text); });
    }
    void TearDown() override { setErrorHook(previous); }
    PageController controller() {
        return PageController([this](int data) -> std::unique_ptr<DisplayObject> {
            made.push_back(data);
            return std::make_unique<PagedPanelTestPage>(&live);
        }, 42);
    }
    ErrorHook previous = nullptr;
    std::vector<int> made;
    int live = 0;
};

TEST_F(PagedPanelTest, TabPressesShowTheirPageAndHideTheOneBefore) {
    PagedPanel panel(paged_panel::kRewardsKind, controller());
    ASSERT_EQ(panel.tabButtons().size(), 2u);
    ASSERT_EQ(panel.actionButtons().size(), 1u);
    EXPECT_FALSE(panel.closesOnOutsideTap());
    EXPECT_FALSE(panel.liftsHomeBar());
    EXPECT_EQ(panel.selectedPage(), -1);
    EXPECT_EQ(panel.heldPageObject(), nullptr) << "pages are made on demand";

    // Pressing tab 0 makes page 0 from the controller's data and shows it taking touches.
    panel.onButtonPressed(*panel.tabButtons()[0]);
    EXPECT_EQ(made, std::vector<int>{42});
    DisplayObject* first = panel.heldPageObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(panel.selectedPage(), 0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(static_cast<Sprite*>(first)->isInteractive());
    // Again: the held object serves, nothing new is made.
    panel.onButtonPressed(*panel.tabButtons()[0]);
    EXPECT_EQ(made.size(), 1u);
    // Page 1 has no object of its own: the selection stays.
    panel.onButtonPressed(*panel.tabButtons()[1]);
    EXPECT_EQ(panel.selectedPage(), 0);
    EXPECT_TRUE(first->isVisible());

    // An object made for the controller replaces the held one; selecting through its callable hides the
    // page shown before it (the panel releases the old object).
    DisplayObject* out = nullptr;
    std::function<void()> select;
    ASSERT_TRUE(panel.makePageObject(0, &out, &select));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(live, 1);
    EXPECT_FALSE(out->isVisible()) << "shown once selected";
    ASSERT_TRUE(select);
    select();
    EXPECT_TRUE(out->isVisible());
    EXPECT_EQ(panel.selectedPage(), 0);
    // A page without an object: no object, no callable.
    std::function<void()> none;
    EXPECT_FALSE(panel.makePageObject(1, &out, &none));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(none);
}

TEST_F(PagedPanelTest, TheCurrentPageIsSetOnceFromEitherList) {
    const struct {
        std::vector<std::pair<int, bool>> sets; // (index, from the tab list)
        std::vector<bool> answers;
        int currentTab;    // index in the tab list of the current page, -1: none or an action button
        bool currentAction;
        size_t errors;
    } cases[] = {
        {{{0, true}}, {true}, 0, false, 0},
        {{{1, true}, {1, true}}, {true, true}, 1, false, 0},         // the same button again is fine
        {{{0, true}, {1, true}}, {true, false}, 0, false, 1},        // another while one is set
        {{{0, false}, {0, true}}, {true, false}, -1, true, 1},
        {{{2, true}, {-1, true}, {1, false}}, {false, false, false}, -1, false, 3}, // out of the lists
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sets));
        pagedPanelTestErrors().clear();
        PagedPanel panel(paged_panel::kDetailKind, controller());
        std::vector<bool> answers;
        for (auto [index, fromTabs] : c.sets) {
            answers.push_back(panel.setCurrentPage(index, fromTabs));
        }
        EXPECT_EQ(answers, c.answers);
        Button* expected = c.currentTab >= 0 ? panel.tabButtons()[static_cast<size_t>(c.currentTab)]
                           : c.currentAction ? panel.actionButtons()[0] : nullptr;
        EXPECT_EQ(panel.currentPage(), expected);
        EXPECT_EQ(pagedPanelTestErrors().size(), c.errors);
    }
}

TEST_F(PagedPanelTest, OnlyTheDetailKindDropsAPageThatSaysItIsDone) {
    const struct {
        int kind;
        bool done;
        bool dropped;
    } cases[] = {
        {paged_panel::kDetailKind, true, true},
        {paged_panel::kDetailKind, false, false},
        {paged_panel::kRewardsKind, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        {
            PagedPanel panel(c.kind, controller());
            ASSERT_TRUE(panel.selectPage(0));
            static_cast<PagedPanelTestPage*>(panel.heldPageObject())->done = c.done;
            panel.update(0.016f);
            EXPECT_EQ(panel.heldPageObject() == nullptr, c.dropped);
            EXPECT_EQ(live, c.dropped ? 0 : 1);
            // A tab press makes the page again.
            panel.onButtonPressed(*panel.tabButtons()[0]);
            EXPECT_NE(panel.heldPageObject(), nullptr);
        }
        EXPECT_EQ(live, 0) << "the panel releases its page";
    }
}

TEST_F(PagedPanelTest, TheCloseActionClosesThePanel) {
    PagedPanel panel(paged_panel::kRewardsKind, controller());
    panel.onButtonPressed(*panel.actionButtons()[0]);
    EXPECT_TRUE(panel.isClosing() || panel.isClosed());
}

} // namespace
} // namespace ql::test
