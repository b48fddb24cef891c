#pragma once

#include <vector>

#include "ui/Popup.h"

// The item-pool popup (kind 100): one item pool (a row of data table 56), the items it shows (rows of data
// table 29) with one of them selected, and the offers (reward bundles) that sell the selected item. Its clip
// (item_pool::kExport) shows the pool's name as its title and the selected item's name; its close button
// closes it, as a tap on the backdrop does. It keeps what the offers' refresh asks of it: the pool, the
// items, the selected one and the offers. Main thread only.

namespace ql {

class GameData;
class RewardBundle;
class TextField;

namespace item_pool {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "item_pool_popup";
// In the content frame: the title (the pool's name) and the selected item's name.
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kItemField[] = "item_name";
} // namespace item_pool

class ItemPoolPopup final : public Popup {
public:
    QL_POPUP_CLASS(ItemPoolPopup, Popup, "item_pool")
    static constexpr int kKind = 100;

    // The selected index is the selected item's place in the items (-1 when it is not among them); refreshed
    // tells a popup made again for changed offers from one opened by the player.
    ItemPoolPopup(const GameData* pool, std::vector<const GameData*> items, std::vector<const RewardBundle*> bundles,
                  const GameData* selectedItem, bool refreshed);

    // The entry of the item list at the selected index; null when none is selected.
    const GameData* getSelectedItem() const;
    // The item pool row the popup shows.
    const GameData* getPool() const { return pool_; }
    const std::vector<const GameData*>& items() const { return items_; }
    const std::vector<const RewardBundle*>& bundles() const { return bundles_; }
    int selectedIndex() const { return selectedIndex_; }
    // Selects the item at the index (out of range: none); the item's name field follows.
    void setSelectedIndex(int index);
    bool isRefreshed() const { return refreshed_; }

    // Builds the popup for the pool, the bundles and the selected item. With a popup to replace, the new one
    // takes that popup's place in the popup stack (PopupManager::replacePopup), shows the same items, and the
    // old popup is deleted; else it is shown forced, with the selected item as its items. The new popup, or
    // null when there is no popup manager or the one to replace is not on the stack.
    static ItemPoolPopup* rebuild(const GameData* pool, std::vector<const RewardBundle*> bundles,
                                  const GameData* selectedItem, bool refreshed, ItemPoolPopup* replace);

private:
    // A text field of the content frame, else of the popup's own clip; null without either.
    TextField* findFrameField(const char* name) const;
    void showSelectedItem();

    const GameData* pool_ = nullptr;
    std::vector<const GameData*> items_;
    std::vector<const RewardBundle*> bundles_;
    int selectedIndex_ = -1;
    bool refreshed_ = false;
};

// The item-pool popup's kind in the popup kind registry (made by its openers from the pool it shows).
void registerItemPoolPopupKind();

} // namespace ql
