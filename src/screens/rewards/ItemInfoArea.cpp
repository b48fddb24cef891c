/*
 * Each call writes one item's state into the clip and keeps only the item pointer, so a later
 * change in ownership or value shows after another setItem.
 */
#include "screens/rewards/ItemInfoArea.h"

#include "app/RewardViewMaker.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/RewardLists.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace iia = item_info_area;

void ItemInfoArea::setItem(const GameData* item, const GameData* selected, const HomeContext* context) {
    // Stored before the clip check, so item() answers even for an area without a clip.
    item_ = item;
    if (clip_ == nullptr) {
        return;
    }
    const bool shown = item != nullptr;
    clip_->setVisible(shown);
    clip_->setInteractive(shown);
    if (!shown) {
        return;
    }
    if (TextField* name = clip_->findTextField(iia::kNameField)) {
        name->setText(stripTextMarkup(localizedRowName(item)));
    }
    // Without a context or its linked progress the item counts as not owned, so the value field
    // shows.
    const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
    const bool owned = progress != nullptr && progress->ownsItem(item);
    clip_->setChildVisible(iia::kSelectedMarker, item == selected);
    clip_->setChildVisible(iia::kOwnedMarker, owned);
    if (TextField* value = clip_->findTextField(iia::kValueField)) {
        value->setVisible(!owned);
        if (!owned) {
            const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
            value->setText(String::format("%d", model != nullptr ? model->getValueForRow(item) : 0));
        }
    }
}

} // namespace ql
