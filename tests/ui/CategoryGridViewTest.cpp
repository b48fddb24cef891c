#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/CategoryGridView.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Category c holds ids c * 100 + 1 .. c * 100 + count(c); category 9 has no rows.
CategoryGridSource categoryGridTestSource(int unlocked, int count) {
    CategoryGridSource source;
    source.items = [count](int category) {
        std::vector<int> ids;
        for (int i = 1; category != 9 && i <= count; ++i) {
            ids.push_back(category * 100 + i);
        }
        return ids;
    };
    source.hasRows = [](int category) { return category != 9; };
    source.unlockNumber = [](int category) { return category == 10 ? 25 : 0; };
    source.unlockedCategories = [unlocked] { return unlocked; };
    source.currentItem = [] { return 703; };
    return source;
}

TEST(CategoryGridViewTest, TabsShowLockedAndSelectedAndTheGridShowsTheChosenCategory) {
    struct Case {
        int unlocked;
        int count;
        const char* looks; // tabs 6..10: p plain, s selected, l locked
        bool headers;
        int items;
        int columns; // distinct x places of the first row
    };
    const Case cases[] = {
        {1, 4, "pllll", false, 0, 0},   // fewer than two unlocked: no grid
        {5, 4, "psplp", true, 4, 4},    // category 9 has no rows; 10 within the unlocked ones
        {3, 11, "pspll", true, 11, 6},  // tabs at or beyond the third are locked
        {5, 15, "psplp", true, 15, 8},
    };
    for (const Case& c : cases) {
        CategoryGridView grid(categoryGridTestSource(c.unlocked, c.count));
        grid.refresh(true);
        EXPECT_EQ(grid.category(), 7);
        std::string looks;
        for (int tab = 0; tab < category_grid::kTabCount; ++tab) {
            ASSERT_NE(grid.tabButton(tab), nullptr);
            looks += grid.tabLook(tab).view().substr(0, 1);
        }
        EXPECT_EQ(looks, c.looks) << "unlocked " << c.unlocked;
        EXPECT_EQ(grid.headersShown(), c.headers);
        ASSERT_EQ(static_cast<int>(grid.items().size()), c.items);
        std::set<float> firstRow;
        int marked = 0;
        for (const CategoryGridView::Item& item : grid.items()) {
            EXPECT_EQ(item.category, 7);
            if (item.widget->getY() == grid.items()[0].widget->getY()) {
                firstRow.insert(item.widget->getX());
            }
            marked += item.marked ? 1 : 0;
            const DisplayObject* mark = item.widget->getClip()->getChildByName(category_grid::kItemMark);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(mark->isVisible(), item.id == 703);
        }
        EXPECT_EQ(static_cast<int>(firstRow.size()), c.columns);
        EXPECT_EQ(marked, c.items >= 3 ? 1 : 0);
    }
}

TEST(CategoryGridViewTest, ATabPressChoosesItsCategoryUnlessLocked) {
    CategoryGridView grid(categoryGridTestSource(5, 3));
    grid.refresh(true);
    grid.onButtonPressed(*grid.tabButton(0)); // category 6
    EXPECT_EQ(grid.category(), 6);
    EXPECT_EQ(grid.tabLook(0).view(), "selected");
    EXPECT_EQ(grid.tabLook(1).view(), "plain");
    ASSERT_EQ(grid.items().size(), 3u);
    EXPECT_EQ(grid.items()[0].id, 601);
    grid.onButtonPressed(*grid.tabButton(3)); // category 9: no rows, locked
    EXPECT_EQ(grid.category(), 6);
    // The locked tab of a category with an unlock number shows it.
    CategoryGridView few(categoryGridTestSource(2, 3));
    few.refresh(true);
    EXPECT_EQ(few.tabLook(4).view(), "locked");
    const TextField* number = few.tabButton(4)->clip()->findTextField(category_grid::kUnlockText);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getText().view(), "25");
    few.refresh(true); // a second rebuild keeps its tabs and goes back to category 7
    EXPECT_NE(few.tabButton(0), nullptr);
    EXPECT_EQ(few.category(), 7);
}

} // namespace
} // namespace ql::test
