/*
 * Shows a pool's name and the name of one selected item, and can swap itself for a fresh popup
 * when the offers change. The selection is kept as an index into the popup's own item list, with
 * -1 for none, and showSelectedItem redraws the name from it. rebuild carries the item list over
 * from the replaced popup, so the new constructor can find the selected item in it again.
 */
#include "screens/cards/ItemPoolPopup.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/String.h"
#include "data/GameData.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"
#include "ui/PopupManager.h"

namespace ql {

ItemPoolPopup::ItemPoolPopup(const GameData* pool, std::vector<const GameData*> items,
                             std::vector<const RewardBundle*> bundles, const GameData* selectedItem, bool refreshed)
    : Popup(kKind, String(item_pool::kClipFile), String(item_pool::kExport), PanelLook()), pool_(pool),
      items_(std::move(items)), bundles_(std::move(bundles)), refreshed_(refreshed) {
    if (selectedItem != nullptr) {
        const auto it = std::find(items_.begin(), items_.end(), selectedItem);
        // The match is by pointer, and the first one wins: with items A, B, C and B selected the
        // index is 1. An item outside the list gives -1 and a blank name.
        selectedIndex_ = it != items_.end() ? static_cast<int>(it - items_.begin()) : -1;
    }
    // The title: on the frame's clip, else on the popup's own.
    if (TextField* title = findFrameField(item_pool::kTitleField); title != nullptr && pool_ != nullptr) {
        title->setText(pool_->getName());
        title->refreshLayout(false, false, false);
    }
    showSelectedItem();
}

TextField* ItemPoolPopup::findFrameField(const char* name) const {
    // The frame's field takes precedence; the popup's own clip is searched only when the frame or
    // its field is missing.
    MovieClip* frame = content() != nullptr ? content()->getClip() : nullptr;
    TextField* field = frame != nullptr ? frame->findTextField(name) : nullptr;
    return field != nullptr || getClip() == nullptr ? field : getClip()->findTextField(name);
}

void ItemPoolPopup::showSelectedItem() {
    TextField* field = findFrameField(item_pool::kItemField);
    if (field == nullptr) {
        return; // no clip (reported by its load)
    }
    const GameData* item = getSelectedItem();
    field->setText(item != nullptr ? item->getName() : String());
    field->refreshLayout(false, false, false);
}

const GameData* ItemPoolPopup::getSelectedItem() const {
    return selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(items_.size()) ? items_[selectedIndex_] : nullptr;
}

void ItemPoolPopup::setSelectedIndex(int index) {
    // With three items, 2 is kept while 3 or -5 becomes -1, which blanks the name field.
    selectedIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
    showSelectedItem();
}

ItemPoolPopup* ItemPoolPopup::rebuild(const GameData* pool, std::vector<const RewardBundle*> bundles,
                                      const GameData* selectedItem, bool refreshed, ItemPoolPopup* replace) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    std::vector<const GameData*> items;
    if (replace != nullptr) {
        // Copied, not moved, because the old popup stays in use until the replacement succeeds.
        items = replace->items();
    } else if (selectedItem != nullptr) {
        items.push_back(selectedItem);
    }
    auto made = std::make_unique<ItemPoolPopup>(pool, std::move(items), std::move(bundles), selectedItem, refreshed);
    // Must be read before made is moved away.
    ItemPoolPopup* shown = made.get();
    if (replace != nullptr) {
        // The old popup comes back to us and goes here; null: it was not on the stack, and the new one is gone.
        std::unique_ptr<Popup> old = popups->replacePopup(replace, std::move(made));
        // The old popup is destroyed on return, so after a successful replacement the caller's
        // replace pointer is no longer valid.
        return old != nullptr ? shown : nullptr;
    }
    return popups->showPopup(std::move(made), false, true) ? shown : nullptr;
}

void registerItemPoolPopupKind() {
    PopupKindRegistry::instance().registerOpenedKind<ItemPoolPopup>(ItemPoolPopup::kKind, String("item_pool"));
}

} // namespace ql
