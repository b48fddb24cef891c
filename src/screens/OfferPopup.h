#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ScreenPopupMaker.h"
#include "screens/RowRewardPopup.h"

// The offer popup: up to six offer rows (data table 2) in the six slots of its item container, one of them
// marked as the selected offer; the refresh button (id 100) lays the items out again, and pressing an item
// (id 101) buys its product when the purchase service accepts it (a refused row does nothing). It is the
// rewarded-rows popup (kind 141) on the offer export: it answers as that popup does and consumes every
// touch that begins on it. Main thread.

namespace ql {

class GameButton;
class GameData;

class OfferPopup : public RowRewardPopup {
public:
    static constexpr int kMaxOffers = kOfferPopupSlots;
    static constexpr int kRefreshButtonId = 100;
    static constexpr int kItemButtonId = 101;
    static constexpr const char kSlotFormat[] = "slot_%d";
    static constexpr const char kRefreshLabel[] = "refresh";
    static constexpr const char kIdleLabel[] = "idle";
    static constexpr const char kSelectedKey[] = "TID_OFFER_POPUP_SELECTED";

    // Rows past the sixth are dropped; `selected` is the index of the marked offer (-1: none).
    OfferPopup(std::vector<const GameData*> offers, int selected, HomeMode* home = nullptr);
    ~OfferPopup() override;

    void onActionButton(Button* button, int id) override;
    void onButtonPressed(Button& button) override;
    bool onTouchBegin(const TouchEvent& event) override;
    // Showing the popup keeps the empty slots and the markers of the other offers hidden.
    void setVisible(bool visible) override;

    // Lays the items out again: the container plays its refresh range, the previous items go, and each slot
    // shows its offer (or is hidden when there is none).
    void refreshOfferItems();

    const std::vector<const GameData*>& offers() const { return offers_; }
    int selectedIndex() const { return selected_; }
    Button* refreshButton() const { return refresh_; }
    // The item of slot i (0-based; null for an empty slot).
    GameButton* item(int slot) const;
    // Purchases started through the items.
    int purchasesStarted() const { return purchases_; }
    int refreshes() const { return refreshes_; }

private:
    const GameData* rowOfItem(const Button* button) const;
    void hideUnusedSlotParts();

    std::vector<const GameData*> offers_;
    std::vector<std::unique_ptr<GameButton>> items_; // one per slot, null for an empty one
    Button* refresh_ = nullptr;
    int selected_ = -1;
    int purchases_ = 0;
    int refreshes_ = 0;
};

} // namespace ql
