/*
 * Checks how a card grid picks its column count, sorts and centres its cards, and marks the
 * selected card and tab. The grid asks a source callback for a category's items, orders them with
 * the given comparison and lays them out in cells of 40 by 50. Tab presses go through the same
 * handler as card presses and replace the cards while the tabs stay.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "ui/CollectionGrid.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"

namespace ql::test {
namespace {

// Up to ten items use five columns. Beyond that it is half the count rounded up, so 11 gives 6 and
// 13 gives 7, with eight as the limit: 40 items still get 8.
TEST(CollectionGrid, ColumnsByItemCount) {
    const std::pair<int, int> cases[] = {{0, 5}, {1, 5}, {10, 5}, {11, 6}, {12, 6}, {13, 7}, {14, 7}, {15, 8}, {40, 8}};
    for (const auto& [n, columns] : cases) {
        EXPECT_EQ(CollectionGrid::columnsFor(n), columns) << n;
    }
}

// Reads the selection from the frame the button's clip stands on, so it tests what is displayed.
// It serves cards and tabs alike.
bool isSelected(const GameButton* button) {
    const MovieClip* face = button->getOwnerClip();
    return face->getCurrentFrame() == face->getFrameIndexByLabel(CollectionGrid::kSelectedLabel);
}

TEST(CollectionGrid, CardsSortCentreAndFollowTheTabs) {
    // Category c holds c + 5 items; the order puts even ids first (ties keep the source order).
    std::map<int, int> asked;
    // The grid starts on category 2 with item 203 selected.
    CollectionGrid grid(
        [&asked](int category) {
            ++asked[category];
            std::vector<int> items;
            for (int i = 0; i < category + 5; ++i) {
                items.push_back(100 * category + i);
            }
            return items;
        },
        [](int a, int b) { return a % 2 == 0 && b % 2 != 0; }, 2, 203, 400, 200);
    ASSERT_EQ(grid.cellWidth(), 40.0f);
    ASSERT_EQ(grid.cellHeight(), 50.0f);
    ASSERT_EQ(grid.cardCount(), 7);
    const std::vector<int> order = {200, 202, 204, 206, 201, 203, 205};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(grid.cardItem(i), order[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(isSelected(grid.card(i)), order[static_cast<size_t>(i)] == 203) << i;
    }
    // Five columns centred as if eight (60 in from the first reference at 20, 25); the last row's two
    // cards centred under them (3 cells less, 60 further in).
    using Point = std::tuple<float, float>;
    const Point places[] = {{80, 25}, {120, 25}, {160, 25}, {200, 25}, {240, 25}, {140, 75}, {180, 75}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Point(grid.card(i)->getX(), grid.card(i)->getY()), places[i]) << i;
    }
    for (int tab = 1; tab <= CollectionGrid::kTabs; ++tab) {
        ASSERT_NE(grid.tabButton(tab), nullptr);
        EXPECT_EQ(isSelected(grid.tabButton(tab)), tab == 2) << tab;
    }

    // A card press marks it; a tab press lays out its category with the same tabs.
    grid.onButtonPressed(*grid.card(0));
    EXPECT_TRUE(isSelected(grid.card(0)));
    // Card 5 is item 203, selected at the start: marking one card must clear the other.
    EXPECT_FALSE(isSelected(grid.card(5)));
    // Kept from before the press, so that the later comparison shows the tab button was reused and
    // not built again.
    GameButton* tab5 = grid.tabButton(5);
    grid.onButtonPressed(*tab5);
    EXPECT_EQ(grid.selectedCategory(), 5);
    EXPECT_EQ(grid.tabButton(5), tab5);
    ASSERT_EQ(grid.cardCount(), 10);
    EXPECT_TRUE(isSelected(grid.tabButton(5)));
    EXPECT_FALSE(isSelected(grid.tabButton(2)));
    // The seven cards of category 2 must be gone; if they stayed there would be 18 children.
    EXPECT_EQ(grid.view()->content().getNumChildren(), 1 + 10) << "the references' clip and the cards";
    // One request per category: neither the card press nor the layout asks the source again.
    EXPECT_EQ(asked[2], 1);
    EXPECT_EQ(asked[5], 1);
}

TEST(CollectionGrid, EmptyCategoryAndWideGrid) {
    CollectionGrid empty([](int) { return std::vector<int>(); }, nullptr, 1, -1, 400, 200);
    EXPECT_EQ(empty.cardCount(), 0);
    EXPECT_EQ(empty.view()->content().getNumChildren(), 1);

    // Seventeen equal ids still get a card each, and a null comparison is allowed. They fill rows
    // of 8, 8 and 1; the last row lacks seven cells, so its card moves in by 3.5 cells to x = 160,
    // in the third row at 25 + 2 * 50.
    CollectionGrid wide([](int) { return std::vector<int>(17, 7); }, nullptr, 1, 7, 400, 200);
    ASSERT_EQ(wide.cardCount(), 17);
    EXPECT_EQ(wide.card(0)->getX(), 20.0f) << "eight columns need no centring";
    EXPECT_EQ(wide.card(16)->getX(), 20.0f + 3.5f * 40.0f) << "the one card of the last row sits in the middle";
    EXPECT_EQ(wide.card(16)->getY(), 125.0f);
}

} // namespace
} // namespace ql::test
