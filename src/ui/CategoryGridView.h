#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// The category grid: a strip of five tabs (category 6, then 7 to 10) over a scroll view holding the chosen
// category's items in a grid. A tab whose category has no rows, or whose position is at or beyond the
// number of categories the player has unlocked, shows locked (with the category's unlock number when it
// has one); the chosen one shows selected. With fewer than two unlocked categories the grid's headers are
// hidden and no items are shown. The grid's columns and places are categoryGridColumns /
// layoutCategoryGrid (ui/WidgetScreens.h), spaced by three template children of the clip.

namespace ql {

class GameButton;
class ScrollView;

namespace category_grid {
inline constexpr const char kClipFile[] = "builtin/category_grid.qc";
inline constexpr const char kExport[] = "category_grid";
inline constexpr const char kItemExport[] = "category_item";
inline constexpr const char kTabNameFormat[] = "tab_%d";                 // tab 1 to 5
inline constexpr const char kTabLabelKeyFormat[] = "TID_CATEGORY_TAB_%d"; // by category
inline constexpr const char kHeader[] = "grid_header";
inline constexpr const char kView[] = "grid_view";
inline constexpr const char kTemplates[3][16] = {"item_slot_1", "item_slot_2", "item_slot_3"};
inline constexpr const char kPlainLabel[] = "plain";
inline constexpr const char kSelectedLabel[] = "selected";
inline constexpr const char kLockedLabel[] = "locked";
inline constexpr const char kUnlockText[] = "unlock_text";
inline constexpr const char kItemMark[] = "mark";
inline constexpr int kFirstCategory = 6;
inline constexpr int kLastCategory = 10;
inline constexpr int kRebuildCategory = 7;
inline constexpr int kTabCount = kLastCategory - kFirstCategory + 1;
} // namespace category_grid

// What the grid shows, from the game: a category's items in order (category 6 the player's own list, the
// others the category's rows that are neither disabled nor hidden), whether a category has rows, its unlock
// number (0: none), how many categories the player has unlocked and the player's current item.
struct CategoryGridSource {
    std::function<std::vector<int>(int category)> items;
    std::function<bool(int category)> hasRows;
    std::function<int(int category)> unlockNumber;
    std::function<int()> unlockedCategories;
    std::function<int()> currentItem;
};

class CategoryGridView : public ScalableWidget {
public:
    struct Item {
        ScalableWidget* widget = nullptr; // in the scroll view's content
        int id = 0;
        int category = 0;
        bool marked = false;
    };

    explicit CategoryGridView(CategoryGridSource source);
    ~CategoryGridView() override;

    // Rebuilding makes the tabs (once; later rebuilds relabel them) and chooses category 7.
    void refresh(bool rebuild);
    // A tab's press: its category becomes the chosen one (a locked tab changes nothing).
    void onButtonPressed(Button& button) override;

    int category() const { return category_; }
    GameButton* tabButton(int tab) const;
    // The frame label the tab's clip shows.
    String tabLook(int tab) const;
    bool isTabLocked(int tab) const;
    bool headersShown() const;
    const std::vector<Item>& items() const { return items_; }
    ScrollView* view() const { return view_; }

private:
    void showTab(int tab);
    void clearItems();

    CategoryGridSource source_;
    ScrollView* view_ = nullptr;
    GameButton* tabs_[category_grid::kTabCount] = {};
    std::vector<std::unique_ptr<ScalableWidget>> itemWidgets_;
    std::vector<Item> items_;
    int category_ = category_grid::kRebuildCategory;
};

// Registers the built-in clip file of the grid (again: the same file).
void registerCategoryGridParts();

} // namespace ql
