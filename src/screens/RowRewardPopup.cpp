/*
 * Shows a collectable amount with one button and, when it is pressed, sends the matching list
 * items flying before the popup closes. The value constructor finds the offer and fills the list;
 * onActionButton passes that offer to rewardRow, which matches it against the list again by global
 * id. The two free functions start the same kind of flight from other lists, taking the amount
 * from the list row or from the player.
 */
#include "screens/RowRewardPopup.h"

#include <memory>

#include "app/HomeScreenActions.h"
#include "app/HomeShortcuts.h"
#include "app/ModelEntryPopups.h"
#include "data/GameData.h"
#include "data/rows/Table02Data.h"
#include "home/PlayerState.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/DisplayObject.h"
#include "ui/TextField.h"

namespace ql {

// list_ is a member, so the popup's child list only borrows it; the destructor takes it out before
// the member is destroyed.
RowRewardPopup::RowRewardPopup(HomeMode* home) : Popup(kKind), home_(home) { addChild(&list_); }

RowRewardPopup::RowRewardPopup(HomeMode* home, const String& clipFile, const String& exportName)
    : Popup(kKind, clipFile, exportName, PanelLook()), home_(home) {
    addChild(&list_);
}

RowRewardPopup::RowRewardPopup(int32_t value, HomeMode* home)
    : Popup(kKind, (registerPopupParts(), String(popup_parts::kQuestionExport))), home_(home) {
    addChild(&list_);
    if (const Table02Data* covering = findTable02RowCoveringAmount(value)) {
        // The texts show the value passed in, while the list row and the reward use the offer's
        // own amount.
        offer_ = covering;
        offerAmount_ = covering->getAmount();
    }
    // Without the question layout the popup stays bare: no texts, no list row and no collect
    // button.
    if (!prepareOneButtonQuestion(*this)) {
        return;
    }
    const String shown = String::format("%d", value);
    const String token(kValueToken);
    if (TextField* title = findPopupField(*this, "title")) {
        title->setText(popupPartsText("row_reward.title", "<VALUE> to collect").replace(token, shown));
    }
    TextField* message = findPopupField(*this, "message");
    if (message != nullptr) {
        message->setText(popupPartsText("row_reward.message", "Your <VALUE> are waiting.").replace(token, shown));
    }
    // The offer's item where the message's text ends.
    if (offer_ != nullptr) {
        list_.addRow(std::make_unique<Sprite>(), offerAmount_, offer_->getName(), offer_);
        if (message != nullptr) {
            list_.setPosition(message->getX(), message->getY() + message->getBoxHeight());
        }
    }
    collect_ = addButtonWithId("ok_btn", kCollectButtonId);
    setPopupButtonLabel(collect_, "ok_label", popupPartsText("row_reward.collect", "Collect"));
}

RowRewardPopup::~RowRewardPopup() { removeChild(&list_); }

void RowRewardPopup::onActionButton(Button* button, int id) {
    // A collect press without an offer is left to the base class, like that of any other button.
    if (id != kCollectButtonId || offer_ == nullptr) {
        Popup::onActionButton(button, id);
        return;
    }
    rewardRow(offer_->getGlobalId(), offerAmount_);
}

int RowRewardPopup::rewardRow(int32_t rowId, int32_t amount) {
    closeHomeOverlays(home_ != nullptr ? home_ : runningHomeMode(), false); // every press tells the home first
    int started = 0;
    PopupManager* popups = PopupManager::findInstance();
    // The conditions sit in the loop header, so a missing popup manager or an amount of 0 or less
    // starts nothing, yet the popup still closes below.
    for (int i = 0; popups != nullptr && amount > 0 && i < list_.rowCount(); ++i) {
        const ListRow& item = list_.row(i);
        // Several list rows may share the id; each starts its own flight with the full amount. An
        // item counts only when the manager returned an object for it.
        if (item.dataRow != nullptr && item.dataRow->getGlobalId() == rowId &&
            popups->addFlyingItem(item.object.get(), kFlyingKind, amount) != nullptr) {
            ++started;
        }
    }
    close();
    if (popups != nullptr) {
        // Refreshed after the close, and only those kinds that are open.
        for (const int kind : kFollowingKinds) {
            if (Popup* open = popups->findPopupByType(kind)) {
                open->refresh();
            }
        }
    }
    return started;
}

int addFlyingItemsForRow(const ListWidget& list, const GameData* row) {
    PopupManager* popups = PopupManager::findInstance();
    int started = 0;
    for (int i = 0; popups != nullptr && row != nullptr && i < list.rowCount(); ++i) {
        const ListRow& item = list.row(i);
        // Matches by row pointer and uses each list row's own value, so rows with a value of 0 or
        // less are passed over.
        if (item.dataRow == row && item.value > 0 &&
            popups->addFlyingItem(item.object.get(), RowRewardPopup::kFlyingKind, item.value) != nullptr) {
            ++started;
        }
    }
    return started;
}

int addFlyingItemsForRowId(const ListWidget& list, int32_t rowId, const PlayerState* player) {
    PopupManager* popups = PopupManager::findInstance();
    int started = 0;
    for (int i = 0; popups != nullptr && player != nullptr && i < list.rowCount(); ++i) {
        const ListRow& item = list.row(i);
        if (item.dataRow == nullptr || item.dataRow->getGlobalId() != rowId) {
            continue;
        }
        // The amount is what the player holds now, not the value in the list row: a list row
        // showing 5 starts a flight of 12 when the player has 12.
        const int32_t amount = player->getCount(item.dataRow);
        if (amount > 0 &&
            popups->addFlyingItem(item.object.get(), RewardNoticePopup::kFlyingKind, amount) != nullptr) {
            ++started;
        }
    }
    return started;
}

} // namespace ql
