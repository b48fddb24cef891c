/*
 * Makes a reward item view for a requested list row and keeps it until the source is destroyed.
 * Both createItemClip versions choose a layout and leave the rest to keepView, whose collected
 * views update then advances.
 */
#include "screens/rewards/RewardListSources.h"

#include "screens/rewards/RewardItemView.h"
#include "core/Log.h"
#include "data/RewardEntry.h"
#include "ui/MovieClip.h"
#include "home/HomeSettings.h"

namespace ql {

RewardListSource::RewardListSource(const RewardBundle* bundle, int32_t mode) : bundle_(bundle), mode_(mode) {}

RewardListSource::~RewardListSource() {
    for (int i = 0; i < views_.count(); ++i) {
        delete views_[i];
    }
    views_.clear();
}

DisplayObject* RewardListSource::keepView(int index, int32_t layout) {
    const RewardEntry* entry = bundle_ != nullptr ? bundle_->rewards.at(index) : nullptr;
    if (entry == nullptr) {
        return nullptr;
    }
    // The entry is the bundle's, which outlives the source and so the view.
    RewardItemView* view = RewardItemView::create(entry, layout, nullptr).release();
    // The source owns the view from here on, even when its clip is null. The caller gets only the
    // clip and must not use it after the source has gone.
    views_.add(view);
    return view->clip();
}

void RewardListSource::update(float dt) {
    for (int i = 0; i < views_.count(); ++i) {
        views_[i]->update(dt);
    }
}

DisplayObject* RewardListSource::createItemClip(int index) {
    const int32_t layout = bundle_ != nullptr && bundle_->isSingleType4() ? 11 : 3;
    return keepView(index, layout);
}

DisplayObject* FilteredRewardListSource::createItemClip(int index) {
    const RewardEntry* entry = bundle_ != nullptr ? bundle_->rewards.at(index) : nullptr;
    if (entry != nullptr && (entry->type == 3 || entry->type == 4 || entry->type == 30)) {
        debugLog(kSkippedEntryLine);
        return nullptr;
    }
    return keepView(index, 3);
}

} // namespace ql
