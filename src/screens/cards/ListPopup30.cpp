/*
 * Builds the vertical list and the close button on the popup's clip; without a clip both stay
 * null, which is why the later methods test the list before using it.
 */
#include "screens/cards/ListPopup30.h"

#include "ui/ListLayout.h"
#include "ui/MovieClip.h"

namespace ql {

ListPopup30::ListPopup30()
    : Popup(kKind, String(list_popup_30::kClipFile), String(list_popup_30::kExport), PanelLook()) {
    if (MovieClip* clip = getClip()) {
        list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, ListLayout::kFitExtraWidth);
        dialogButton_ = addLabelledButton(list_popup_30::kCloseButton, String(list_popup_30::kCloseKey));
    }
}

ListPopup30::~ListPopup30() {
    if (list_ != nullptr) {
        // Empties the list while its layout still exists, before the members are destroyed.
        list_->removeAll();
    }
}

void ListPopup30::update(float dt) {
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

} // namespace ql
