/*
 * Buys one more step of the player's capacity when a confirm popup is accepted, and opens the shop
 * when the premium balance is too low. The check runs first and its code picks the path: shop,
 * refusal text or queued command. A true result from execute lets the popup close, a false one
 * keeps it open. The price tag and the card views for the popup's option slots are made here too.
 * Popup manager and running home are looked up on each call, and either may be absent.
 */
#include "screens/rewards/ConfirmAction.h"

#include <memory>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/DataTables.h"
#include "data/rows/Table04Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeScreenModel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

ConfirmAction::ConfirmAction() = default;

ConfirmAction::~ConfirmAction() {
    for (const auto& view : optionViews_) {
        // Views are detached while they still exist; the vector deletes them after this body has
        // run.
        view->removeFromParent();
    }
}

DisplayObject* ConfirmAction::createOptionView(int, int, int) {
    // A new card with no owner and no values for each slot: the action keeps them until it goes.
    optionViews_.push_back(std::make_unique<GameButton>());
    // The action keeps ownership. A growing vector moves the owning pointers, not the buttons, so
    // views handed out earlier stay valid.
    return optionViews_.back().get();
}

void ConfirmAction::decorateConfirmButton(MovieClip* buttonClip) {
    const HomeModel* model = currentHomeModel();
    const int32_t price = model != nullptr ? model->getValueOrDefault(kCapacityPriceValue)
                                           : HomeModel::defaultValue(kCapacityPriceValue);
    setAmountText(buttonClip, price, String());
}

int ConfirmAction::checkCapacityPurchase() {
    const HomeMode* home = runningHomeMode();
    if (home == nullptr) {
        return kNoModel;
    }
    const BuyCapacityCommand check;
    const int code = check.check(home->logic());
    // Any code other than 0 or 2 becomes 1, so callers have three answers to handle.
    return code == kBuyable || code == kNotEnough ? code : kNoModel;
}

Popup* openShopPopup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    // An open shop is returned before the closed check, even if the home model now keeps it
    // closed.
    if (Popup* open = popups->findPopupByType(ConfirmAction::kShopPopupKind)) {
        return open;
    }
    const HomeModel* model = currentHomeModel();
    if (model != nullptr && model->getValueOrDefault(ConfirmAction::kShopClosedValue) == 1) {
        popups->showFloatingText(localizedTextOr(ConfirmAction::kShopClosedKey, "The shop is closed"));
        return nullptr;
    }
    if (const HomeMode* home = runningHomeMode(); home != nullptr && showNoticeIfConfig6Set(home->logic())) {
        popups->showFloatingText(localizedTextOr(ConfirmAction::kConfigNoticeKey, "Not possible right now"));
        return nullptr;
    }
    const PopupKindRegistry& kinds = PopupKindRegistry::instance();
    if (!kinds.canCreate(ConfirmAction::kShopPopupKind)) {
        debugLog("confirm: no shop popup to open");
        return nullptr;
    }
    std::unique_ptr<Popup> shop = kinds.create(ConfirmAction::kShopPopupKind);
    // The plain pointer is taken before the move, which leaves shop empty.
    Popup* shown = shop.get();
    if (shop == nullptr || !popups->showPopup(std::move(shop), false, false, false)) {
        return nullptr;
    }
    return shown;
}

bool ConfirmAction::execute() {
    PopupManager* popups = PopupManager::findInstance();
    const int code = checkCapacityPurchase();
    if (code == kNotEnough) {
        if (popups != nullptr) {
            popups->showFloatingText(localizedTextOr(kNotEnoughKey, "Not enough gems"));
        }
        openShopPopup();
        // The confirm counts as done even when no shop could be opened.
        return true;
    }
    if (code != kBuyable) {
        if (popups != nullptr) {
            // After the check above the code can only be 1 here, giving TID_CONFIRM_REFUSED_1; the
            // key itself is the fallback text.
            const String key = String::format(kRefusalKeyFormat, code);
            popups->showFloatingText(localizedTextOr(key.c_str(), key.c_str()));
        }
        return false;
    }
    HomeMode* home = runningHomeMode();
    if (home == nullptr || !home->addCommand(std::make_unique<BuyCapacityCommand>())) {
        // The home could not take the command (it is not running): the popup stays and says so.
        if (popups != nullptr) {
            const String key = String::format(kRefusalKeyFormat, kNoModel);
            popups->showFloatingText(localizedTextOr(key.c_str(), key.c_str()));
        }
        return false;
    }
    // Played once the command is queued; a missing sound row means silence, not failure.
    if (const auto* row = dynamic_cast<const Table04Data*>(DataTables::findInTable(String(kBoughtSound), 4, nullptr))) {
        SoundManager::instance().playSoundEntry(row, -1, -1, 1.0f, 0.0f, 1.0f);
    }
    return true;
}

} // namespace ql
