/*
 * Lays out up to six offers as buttons in a clip's numbered slots and turns a press on one into a
 * purchase. offers_ and items_ share the slot index, so a pressed button leads back to its row
 * through its place in items_. Each layout replaces the buttons, and hideUnusedSlotParts has to
 * run after it and after each showing, because both can bring back parts that must stay hidden.
 * With no clip there are no slots, and items_ stays empty.
 */
#include "screens/OfferPopup.h"

#include "app/PurchaseManager.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/ScreenPopups.h"
#include "ui/TextField.h"

namespace ql {

// The rows are held as bare pointers that the popup does not free, so they must outlive it.
// `selected` is not range-checked: an index that matches no filled slot, such as 7 after the cut
// to six, marks nothing.
OfferPopup::OfferPopup(std::vector<const GameData*> offers, int selected, HomeMode* home)
    : RowRewardPopup(home, screenPopupsFile(), String(screen_popups::kOfferExport)), offers_(std::move(offers)),
      selected_(selected) {
    setKindValue(kShopKind);
    if (offers_.size() > static_cast<size_t>(kMaxOffers)) {
        offers_.resize(kMaxOffers);
    }
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    refresh_ = addButtonWithId("offer_btn", kRefreshButtonId);
    setPopupButtonLabel(refresh_, "offer_label", screenPopupText(String("TID_OFFER_POPUP_REFRESH"), "Refresh"));
    refreshOfferItems();
}

// The slots hold the buttons as children while items_ owns them, so each is detached before its
// memory goes. The base class and its clip are destroyed after this.
OfferPopup::~OfferPopup() {
    for (std::unique_ptr<GameButton>& item : items_) {
        if (item != nullptr) {
            item->removeFromParent();
        }
    }
}

GameButton* OfferPopup::item(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < items_.size() ? items_[static_cast<size_t>(slot)].get() : nullptr;
}

void OfferPopup::refreshOfferItems() {
    MovieClip* container = getClip() != nullptr ? getClip()->findMovieClip("offer_items") : nullptr;
    if (container == nullptr) {
        return;
    }
    ++refreshes_;
    container->playLabelRange(kRefreshLabel, kIdleLabel, false);
    // The old buttons must leave their slots before clear() frees them, or the slots would keep
    // dangling children.
    for (std::unique_ptr<GameButton>& old : items_) {
        if (old != nullptr) {
            old->removeFromParent();
        }
    }
    items_.clear();
    for (int i = 1; i <= kMaxOffers; ++i) {
        const String name = String::format(kSlotFormat, i);
        MovieClip* slot = container->findMovieClip(name.c_str());
        const GameData* row = static_cast<size_t>(i) <= offers_.size() ? offers_[static_cast<size_t>(i - 1)] : nullptr;
        // A null keeps items_ aligned with the slot numbers: with two offers and six slots,
        // items_[0] and items_[1] are buttons and items_[2] to items_[5] are null.
        if (slot == nullptr) {
            items_.push_back(nullptr);
            continue;
        }
        if (row == nullptr) {
            items_.push_back(nullptr);
            continue;
        }
        // An earlier layout may have hidden this slot. Its marker parts are sorted out again by
        // hideUnusedSlotParts at the end.
        slot->setVisible(true);
        std::unique_ptr<MovieClip> look = instantiatePopupPart("stat_label");
        if (look != nullptr) {
            if (TextField* field = look->findTextField("stat_name")) {
                field->setText(row->getNameString());
            }
        }
        auto item = std::make_unique<GameButton>();
        if (look != nullptr) {
            item->setup(std::move(look));
        }
        // The item's bounds without the marker are its hit rectangle.
        DisplayObject* marker = slot->getChildByName("marker");
        if (marker != nullptr) {
            marker->setVisible(false);
        }
        item->setHitRect(item->getBounds());
        if (marker != nullptr) {
            marker->setVisible(true);
        }
        item->setListener(this);
        slot->addChild(item.get());
        // Slot names count from 1 and selected_ from 0, so selected_ 2 marks slot_3.
        if (i - 1 == selected_) {
            if (TextField* text = slot->findTextField("marker_text")) {
                text->setText(screenPopupText(String(kSelectedKey), "Best offer"));
            }
        }
        items_.push_back(std::move(item));
    }
    hideUnusedSlotParts();
}

void OfferPopup::hideUnusedSlotParts() {
    MovieClip* container = getClip() != nullptr ? getClip()->findMovieClip("offer_items") : nullptr;
    for (int i = 1; container != nullptr && i <= kMaxOffers; ++i) {
        MovieClip* slot = container->findMovieClip(String::format(kSlotFormat, i).c_str());
        if (slot == nullptr) {
            continue;
        }
        if (item(i - 1) == nullptr) {
            slot->setVisible(false);
        } else if (i - 1 != selected_) {
            for (const char* name : {"marker", "marker_text"}) {
                if (DisplayObject* part = slot->getChildByName(name)) {
                    part->setVisible(false);
                }
            }
        }
    }
}

void OfferPopup::setVisible(bool visible) {
    RowRewardPopup::setVisible(visible);
    if (visible) {
        hideUnusedSlotParts();
    }
}

// Null entries are skipped first, so a null button finds no row rather than matching an empty
// slot.
const GameData* OfferPopup::rowOfItem(const Button* button) const {
    for (size_t i = 0; i < items_.size() && i < offers_.size(); ++i) {
        if (items_[i] != nullptr && items_[i].get() == button) {
            return offers_[i];
        }
    }
    return nullptr;
}

// Item buttons get their id here; other buttons go to the base class.
void OfferPopup::onButtonPressed(Button& button) {
    if (rowOfItem(&button) != nullptr) {
        onActionButton(&button, kItemButtonId);
        return;
    }
    RowRewardPopup::onButtonPressed(button);
}

void OfferPopup::onActionButton(Button* button, int id) {
    if (id == kRefreshButtonId) {
        refreshOfferItems();
        return;
    }
    if (id != kItemButtonId) {
        return;
    }
    // The row is looked up again from the button, so calling this with the item id and a foreign
    // button buys nothing.
    const GameData* row = rowOfItem(button);
    PurchaseManager* purchases = getPurchaseManager();
    if (row == nullptr || purchases == nullptr) {
        return;
    }
    const String product = row->getNameString();
    if (!purchases->canPurchaseQuietly(product)) {
        return; // a row the purchase service refuses does nothing
    }
    // Counts only the purchases the manager reports as started.
    purchases_ += purchases->purchaseProductRow(product) ? 1 : 0;
}

// The base still sees the touch, but its answer is dropped so that the touch goes no further.
bool OfferPopup::onTouchBegin(const TouchEvent& event) {
    RowRewardPopup::onTouchBegin(event);
    return true;
}

} // namespace ql
