#include "ui/LayeredView.h"

#include "core/Log.h"

namespace ql {

void setLayerIndex(LayeredView& view, int32_t index) {
    if (index < LayeredView::kMinIndex || index + 128 > 254) {
        reportError(LayeredView::kBadIndexMessage, true);
        return;
    }
    if (index == view.layerIndex) {
        return;
    }
    view.layerIndex = index;
    if ((view.flags & LayeredView::kLayerFlag) != 0 && view.object != nullptr && view.owner != nullptr) {
        view.owner->addToHolder(index, *view.object);
    }
}

} // namespace ql
