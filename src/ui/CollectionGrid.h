#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// The player's collection as a grid of cards, one category at a time, under a row of five category tabs.
// The cards of the selected category come from the item source, sorted with the collection's order
// (stable: equal items keep the source's order), and are laid out row by row in a scroll view: 5 columns
// for up to 10 items, (n + 1) / 2 for 11 to 14, 8 from 15 on. The grid is centred as if it had 8 columns
// and the last, incomplete row is centred on its own. The cell size is the distance between the grid
// clip's reference instances (ref_0 to ref_1 across, ref_0 to ref_2 down); the references are hidden.
// The grid is a plain object: it owns the clips and buttons it shows and the caller adds view() and
// tabBar() where it wants them.

namespace ql {

class MovieClip;
class ScrollView;

class CollectionGrid : public IButtonListener {
public:
    static constexpr const char kClipFile[] = "builtin/collection_grid.qc";
    static constexpr const char kTabBarExport[] = "collection_tabs";
    static constexpr const char kGridExport[] = "collection_grid";
    static constexpr const char kCardExport[] = "collection_card";
    static constexpr const char kTabPattern[] = "tab_%d";
    static constexpr const char kTabKeyPattern[] = "collection.tab%d";
    static constexpr const char* kReferenceNames[3] = {"ref_0", "ref_1", "ref_2"};
    static constexpr const char kNormalLabel[] = "normal";
    static constexpr const char kSelectedLabel[] = "selected";
    static constexpr int kTabs = 5;
    static constexpr int kWideColumns = 8;

    using ItemSource = std::function<std::vector<int>(int category)>;
    using ItemOrder = std::function<bool(int a, int b)>; // true when a comes before b

    CollectionGrid(ItemSource source, ItemOrder order, int category, int currentItem, float viewWidth,
                   float viewHeight);
    ~CollectionGrid() override;
    CollectionGrid(const CollectionGrid&) = delete;
    CollectionGrid& operator=(const CollectionGrid&) = delete;

    static int columnsFor(int itemCount);

    // Clears the cards and lays out the selected category again (with the tabs made first when asked).
    void rebuild(bool createTabs);
    void onButtonPressed(Button& button) override;
    const String& listenerText() const override { return name_; }

    int selectedCategory() const { return selectedCategory_; }
    MovieClip* tabBar() const { return tabBar_.get(); }
    ScrollView* view() const { return grid_.get(); }
    GameButton* tabButton(int tab) const; // tabs 1 to 5
    int cardCount() const { return static_cast<int>(cards_.size()); }
    GameButton* card(int index) const;
    int cardItem(int index) const;
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }

private:
    void clearCards();

    ItemSource source_;
    ItemOrder order_;
    int selectedCategory_ = 1;
    int currentItem_ = -1;
    std::vector<std::unique_ptr<GameButton>> tabButtons_;
    std::vector<std::unique_ptr<GameButton>> cards_;
    std::vector<int> cardItems_; // the item of each card
    std::unique_ptr<ScrollView> grid_;
    std::unique_ptr<MovieClip> gridClip_; // the references, inside the view
    std::unique_ptr<MovieClip> tabBar_;
    float cellWidth_ = 0.0f;
    float cellHeight_ = 0.0f;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
    String name_{"collection"};
};

// Registers the built-in clip file of the collection grid (again: the same file).
void registerCollectionGridParts();

} // namespace ql
