/*
 * Checks a list widget through its public calls: sorting with a selection, pages built by a
 * controller, stacking of header, rows and footer, and the visible row count. Rows go in as owned
 * sprites with a value and a name, and the tests read back index, name and y position. The page
 * test also installs an error hook outside the list, so it has to take the hook off again.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ui/ListWidget.h"

namespace ql::test {
namespace {

std::vector<std::string> names(const ListWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.rowCount(); ++i) {
        out.emplace_back(list.row(i).name.c_str());
    }
    return out;
}

// Order 0 puts the highest value first, and the two rows of value 5 come out as bravo, delta
// although delta was added first. Order 1 goes by name alone. The selection stays with the row,
// not the index: charlie is at 3 after the first sort and at 2 after the second.
TEST(ListWidget, RowsSortByEitherOrderAndTheSelectionFollows) {
    ListWidget list;
    const std::pair<int, const char*> rows[] = {{5, "delta"}, {9, "alpha"}, {5, "bravo"}, {1, "charlie"}};
    for (const auto& [value, name] : rows) {
        list.addRow(std::make_unique<Sprite>(), value, String(name));
    }
    ASSERT_TRUE(list.select(3)); // charlie
    struct Case {
        int order;
        std::vector<std::string> expected;
        int selected;
    };
    const Case cases[] = {{0, {"alpha", "bravo", "delta", "charlie"}, 3}, {1, {"alpha", "bravo", "charlie", "delta"}, 2}};
    for (const Case& c : cases) {
        EXPECT_TRUE(sortListItems(list, c.order));
        EXPECT_EQ(names(list), c.expected);
        EXPECT_EQ(list.selectedIndex(), c.selected);
        for (int i = 0; i < list.rowCount(); ++i) {
            EXPECT_EQ(list.row(i).object->getY(), ListWidget::kRowHeight * static_cast<float>(i));
        }
    }
    // An unknown order and an index one past the four rows are both refused, and the selection
    // stays where the last sort left it.
    EXPECT_FALSE(sortListItems(list, 2));
    EXPECT_FALSE(list.select(4));
    EXPECT_EQ(list.selectedIndex(), 2);
}

TEST(ListWidget, PagesComeFromTheControllerAndUnknownPagesAreReported) {
    int made = 0;
    PageController controller(
        [&made](int data) {
            ++made;
            auto page = std::make_unique<Sprite>();
            page->setPosition(static_cast<float>(data), 0.0f);
            return page;
        },
        40);
    int hooked = -1;
    setPageErrorHook([&hooked](int page) { hooked = page; });
    struct Case {
        int page;
        bool object;
        int errors;
    };
    // Page 0 yields an object; page 1 is known but has none, which is no error; 2 and -1 are
    // unknown, so each logs one error and passes its number to the hook.
    const Case cases[] = {{0, true, 0}, {1, false, 0}, {2, false, 1}, {-1, false, 1}};
    for (const Case& c : cases) {
        std::unique_ptr<DisplayObject> page;
        EXPECT_EQ(errorsDuring([&] { page = createPage(controller, c.page); }), c.errors) << c.page;
        EXPECT_EQ(page != nullptr, c.object);
        EXPECT_EQ(hooked, c.errors > 0 ? c.page : hooked);
    }
    EXPECT_EQ(made, 1);
    // The hook refers to a local of this test, so it must be gone before that local is.
    setPageErrorHook(nullptr);

    ListWidget list;
    ASSERT_TRUE(list.showPage(controller, 0));
    ASSERT_NE(list.currentPage(), nullptr);
    EXPECT_EQ(list.currentPage()->getX(), 40.0f);
    // Kept because currentPage() turns null once the page hides, while the list still holds the
    // page itself.
    DisplayObject* first = list.currentPage();
    EXPECT_FALSE(list.showPage(controller, 1)); // page 1 has no object: the first page hides
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(list.currentPage(), nullptr);
    EXPECT_EQ(list.pageCount(), 1);
}

TEST(ListWidget, HeaderAndFooterFrameTheRows) {
    ListWidget list;
    list.setHeader(std::make_unique<Sprite>());
    DisplayObject* a = list.addRow(std::make_unique<Sprite>(), 1, String("a"));
    DisplayObject* b = list.addRow(std::make_unique<Sprite>(), 2, String("b"));
    auto footer = std::make_unique<Sprite>();
    Sprite* footerShown = footer.get();
    list.setFooter(std::move(footer));
    EXPECT_EQ(a->getY(), ListWidget::kRowHeight);
    EXPECT_EQ(b->getY(), 2 * ListWidget::kRowHeight);
    EXPECT_EQ(footerShown->getY(), 3 * ListWidget::kRowHeight);
    // A null object is refused: null comes back and the row count stays at 2.
    EXPECT_EQ(list.addRow(nullptr, 0, String()), nullptr);
    EXPECT_EQ(list.rowCount(), 2);
}

TEST(ListWidget, VisibleRowCountFollowsTheRowsLeftWithinThreeToFive) {
    const struct {
        int32_t stored, rows, first, expected;
    } cases[] = {
        {2, 0, 0, 2},   // no rows: the stored count as it is, even below 3
        {7, 0, 4, 7},   // and above 5
        {2, 10, 8, 5},  // max(2, 6) kept to 5
        {0, 1, 0, 5},   // 1 - 0 + 4 = 5
        {0, 3, 3, 4},   // nothing left past first: 4
        {0, 3, 6, 3},   // first past the end: 1, kept to 3
        {4, 3, 6, 4},   // the stored count wins
        {9, 3, 0, 5},   // kept to 5
        {0, 5, -2147483647, 5}, // no overflow on a wild first
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListWidget::visibleRowCount(c.stored, c.rows, c.first), c.expected)
            << c.stored << " " << c.rows << " " << c.first;
    }
    ListWidget list;
    list.setShownRowCount(2);
    // With no rows the stored 2 is returned unchanged; one row switches to the rule, max(2, 1 - 0
    // + 4) = 5.
    EXPECT_EQ(list.visibleRowCount(0), 2);
    list.addRow(std::make_unique<Sprite>(), 1, String("a"));
    EXPECT_EQ(list.visibleRowCount(0), 5);
}

} // namespace
} // namespace ql::test
