#pragma once

#include <cstdint>
#include <vector>

#include "app/HomeActionPopup.h"

// The cost target popup: the entries of one group of the home's cost entry list (the characters the
// player can work towards), one of them current. Its buttons make the current entry the target, take the
// target out, and open the details and progress popups. It also remembers the (row id, percent) it last
// showed of the target so that a milestone passed since then can be announced.

namespace ql {

class HomeMode;

class GameData;
struct SelectionChoice;

class TargetPopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 154;
    // The target popup itself, as the home screen finds it by kind.
    static constexpr PopupInterfaceTag kPopupInterface{"cost_target"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : HomeActionPopup::popupInterface(tag);
    }
    enum ButtonId : int {
        kSelectButton = 1,
        kRemoveButton = 2,
        kDetailsButton = 3,
        kProgressButton = 4,
        kSpendButton = 5
    };

    // One entry as the popup lists it: its row (null for an entry without one) and its class.
    struct Item {
        const GameData* row = nullptr;
        int32_t entryClass = 0;
        bool operator==(const Item&) const = default;
    };

    TargetPopup();

    // Lists the group's entries anew; the current entry is the first one with `current` as row (else the
    // first).
    void rebuild(int32_t group, const std::vector<SelectionChoice*>& entries, const GameData* current);
    int32_t group() const { return group_; }
    // Keeps the list and shows the entries' values again.
    void refreshInPlace();
    const std::vector<Item>& items() const { return items_; }
    // The current entry (null without entries).
    const Item* currentItem() const;
    bool selectIndex(int index);
    int currentIndex() const { return current_; }
    int rebuilds() const { return rebuilds_; }
    int inPlaceRefreshes() const { return inPlaceRefreshes_; }

    // The target the popup shows, with its percent (row id -1 and percent -1 before the first).
    void showRow(const GameData* row, int32_t percent);
    int32_t storedRowId() const { return storedRowId_; }
    int32_t storedPercent() const { return storedPercent_; }

    // The button with the id (null when the popup has none).
    Button* findButton(int id) const;
    void onActionButton(Button* button, int id) override;

private:
    std::vector<Item> items_;
    int32_t group_ = 0;
    int current_ = -1;
    int rebuilds_ = 0;
    int inPlaceRefreshes_ = 0;
    int32_t storedRowId_ = -1;
    int32_t storedPercent_ = -1;
};

} // namespace ql
