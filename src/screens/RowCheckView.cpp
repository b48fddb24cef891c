/*
 * Keeps small row views in step with a home's progress record. Each view owns a subscription whose
 * callback is its own refresh method, and its constructor calls that method once, since notices
 * arrive only on later changes. Refreshes read the home again each time and fall back to an empty
 * state once it is gone.
 */
#include "screens/RowCheckView.h"

#include <utility>

#include "app/HomeMode.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/Table52Variants.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"

namespace ql {

HomeProgressSubscription::HomeProgressSubscription(HomeMode& home, std::function<void()> onChange)
    : record_(&home.progressRecord()), home_(home.lifetime()) {
    // Registered under this object's address, the key the destructor removes it by. The notice's
    // details are dropped because the views recompute everything.
    record_->add(this, [onChange = std::move(onChange)](ProgressChange, int32_t, int32_t) { onChange(); });
}

HomeProgressSubscription::~HomeProgressSubscription() {
    // The record is reached through the home, so once the lifetime token has expired record_ must
    // not be touched.
    if (!home_.expired()) {
        record_->removeOwner(this);
    }
}

RowCheckView::RowCheckView(const GameData* row, HomeMode& home)
    : row_(row), home_(home), subscription_(home, [this] { refreshRowCheck(); }) {
    refreshRowCheck();
}

void RowCheckView::refreshRowCheck() {
    // home_ is a plain reference and cannot tell that its home has gone; homeAlive() has to be
    // asked before each use.
    const PlayerState* player = subscription_.homeAlive() ? home_.logic().getPlayerState() : nullptr;
    check_.setChecked(player != nullptr && row_ != nullptr && player->hasStateFlag(row_));
}

int stepVariantIndex(int count, int direction, int index) {
    if (count <= 0) {
        return 0;
    }
    if (direction == 1) {
        ++index;
    } else if (direction == 0) {
        --index;
    }
    // The remainder of a negative number is negative in C++, hence the added count. Stepping back
    // from 0 of 3 gives -1, then 2. An index left from a longer list is also brought in: 5 of 3
    // becomes 2.
    return ((index % count) + count) % count;
}

const GameData* updateVariantSwitch(DisplayObject& switchWidget, const GameData* row, int direction, int& index) {
    std::vector<const GameData*> variants;
    collectUsableTable52Variants(row, variants);
    const int count = static_cast<int>(variants.size());
    switchWidget.setVisible(count > 1);
    // The list is collected anew on each call and may have shrunk, so the index is normalised even
    // when the direction asks for no step.
    index = stepVariantIndex(count, direction, index);
    return count > 0 ? variants[static_cast<size_t>(index)] : nullptr;
}

RowVariantView::RowVariantView(const GameData* row, HomeMode& home)
    : row_(row), home_(home), subscription_(home, [this] { refreshVariantSwitch(-1); }) {
    refreshVariantSwitch(-1);
}

void RowVariantView::refreshVariantSwitch(int direction) {
    shown_ = updateVariantSwitch(switch_, row_, direction, index_);
    const HomeContext* context = subscription_.homeAlive() ? home_.context() : nullptr;
    const HomeSettings* linked = context != nullptr ? context->getLinkedContext() : nullptr;
    const int32_t value = linked != nullptr ? linked->getConfigValue(kCompanionConfig, 0) : 0;
    // Reads the switch's visibility, so updateVariantSwitch must have run first. Without a linked
    // context the value counts as 0 and the companion simply follows the switch.
    companion_.setVisible(value != 1 && switch_.isVisible());
}

RowPanel::RowPanel(int kind, const String& exportName, const GameData* row, HomeMode& home)
    : Popup(kind, exportName), row_(row), home_(home), subscription_(home, [this] { refreshRowPanel(); }) {
    refreshRowPanel();
}

void RowPanel::refreshRowPanel() {
    const PlayerState* player = subscription_.homeAlive() ? home_.logic().getPlayerState() : nullptr;
    if (row_ == nullptr) {
        display_ = String();
    } else {
        const String& name = *localize(row_->getTextKey());
        display_ = String::format("%s x%d", name.c_str(), player != nullptr ? player->getCount(row_) : 0);
    }
    // The text is stored in display_ even when the panel has no clip to show it in.
    if (getClip() != nullptr) {
        setTitleText(display_);
    }
}

} // namespace ql
