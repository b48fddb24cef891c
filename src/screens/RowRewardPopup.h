#pragma once

#include <cstdint>

#include "app/ScreenPopupMaker.h"
#include "core/String.h"
#include "ui/ListWidget.h"
#include "ui/Popup.h"

// The rewarded-rows popup and the flying items it and the home's popups start from a list's items. Main
// thread only.

namespace ql {

class Button;
class GameData;
class HomeMode;
class PlayerState;

// A popup listing rewarded rows (kind 141): a row's reward flies from each item showing the row (kind 2),
// then the popup closes and the open popups of kinds 139 and 70 are refreshed.
class RowRewardPopup : public Popup {
public:
    static constexpr int kKind = kRowRewardPopupKind;
    static constexpr int kFlyingKind = 2;
    static constexpr int kFollowingKinds[2] = {139, 70}; // 70: the battle end popup
    static constexpr int kCollectButtonId = 100;
    static constexpr const char kValueToken[] = "<VALUE>";
    explicit RowRewardPopup(HomeMode* home = nullptr);
    // The same on an export of a clip file (the offer popup's).
    RowRewardPopup(HomeMode* home, const String& clipFile, const String& exportName);
    // A question of the popup parts for a value: the offer of category 1 that covers it (the smallest amount
    // at or above it, else the largest) is the list's one item; the title and the message show the value;
    // the button with id 100 collects: the offer's amount flies from its item and the popup closes.
    RowRewardPopup(int32_t value, HomeMode* home);
    ~RowRewardPopup() override;
    void onActionButton(Button* button, int id) override;
    const GameData* offerRow() const { return offer_; }
    Button* collectButton() const { return collect_; }
    // It keeps the home bar up and only the home element of kind 1 beside it; an outside tap closes it.
    bool closesOnOutsideTap() const override { return true; }
    bool keepsHomeBarVisible() const override { return true; }
    bool homeShowsSideBadge(int kind) const override { return kind == 1; }
    bool keepsHomeElementsVisible() const override { return false; }
    ListWidget& list() { return list_; }
    // The flying items started for the row with this global id.
    int rewardRow(int32_t rowId, int32_t amount);

private:
    HomeMode* home_ = nullptr;
    ListWidget list_;
    const GameData* offer_ = nullptr; // the covering offer of the value popup
    int32_t offerAmount_ = 0;
    Button* collect_ = nullptr;
};

// Flying items from the items of a list that show a row: kind 2 for the items showing `row`, each with the
// item's value as its amount; kind 1 for the items whose row has the global id, each with the player's
// count of that row. The number started.
int addFlyingItemsForRow(const ListWidget& list, const GameData* row);
int addFlyingItemsForRowId(const ListWidget& list, int32_t rowId, const PlayerState* player);

} // namespace ql
