/*
 * Turns the home's stored level and pending rewards into a popup, then clears them from the home.
 * The opening function reads the values, and the popup's constructor copies the reward list before
 * the home's own is released. Reward views point into that copy, so the copy must be complete
 * before the views are made and must outlive them. Each frame the popup steps its optional action
 * first and its child views after it.
 */
#include "app/LevelUpPopup.h"

#include "app/HomeScreenActions.h"
#include "app/HomeSharedQueries.h"
#include "core/ActionSequence.h"
#include "core/String.h"
#include "home/HomeSettings.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr int32_t kLevelReachedValue = 30;
constexpr int32_t kNextLevelValue = 31;

String levelUpExport() {
    // This runs while the base class's argument is evaluated, so the parts are registered before
    // Popup is constructed from the export name.
    registerPopupParts();
    return String(popup_parts::kQuestionExport);
}

} // namespace

LevelUpPopup::LevelUpPopup(int32_t level, const RewardEntryList* rewards, int32_t nextLevel)
    : Popup(kKind, levelUpExport()), level_(level), nextLevel_(nextLevel) {
    if (rewards != nullptr) {
        for (int i = 0; i < rewards->count(); ++i) {
            // Null entries are skipped, so slots follow the copy and not the source: entries a,
            // null, b end up in slots 0 and 1.
            if (const RewardEntry* entry = rewards->at(i)) {
                rewards_.add(new RewardEntry(*entry));
            }
        }
    }
    // The entries are in place before the views point into them.
    views_.reserve(static_cast<size_t>(rewards_.count()));
    for (int i = 0; i < rewards_.count(); ++i) {
        views_.emplace_back(rewards_.at(i), 0);
        views_.back().placeInSlot(i, kRewardSlotSize);
    }
    if (MovieClip* clip = getClip()) {
        if (clip->getNumChildren() > 0) {
            if (auto* first = dynamic_cast<MovieClip*>(clip->getChildAt(0))) {
                first->gotoAndStop(0);
            }
        }
        MovieClip::setDescendantText(*this, "title", String::format("Level %d", level_), false);
    }
}

// Left to themselves, members would be destroyed in reverse order of declaration, with childViews_
// first and rewards_ after the action. The explicit clears fix a different order, so keep them
// when adding members.
LevelUpPopup::~LevelUpPopup() {
    // The reward copy with its entries (and the views that point into it), the child views, the action;
    // then the popup part.
    views_.clear();
    rewards_.clear();
    childViews_.clear();
    action_.reset();
}

// Replaces and deletes an action already held, finished or not; null just drops it.
void LevelUpPopup::setAction(std::unique_ptr<ActionSequence> action) { action_ = std::move(action); }

void LevelUpPopup::addChildView(std::unique_ptr<ScalableWidget> view) {
    if (view != nullptr) {
        childViews_.push_back(std::move(view));
    }
}

void LevelUpPopup::update(float dt) {
    Popup::update(dt);
    runningTime_ += dt;
    if (action_ != nullptr && action_->step(dt)) {
        action_.reset();
    }
    // A view's update must not call addChildView, because growing the vector would invalidate this
    // loop.
    for (const std::unique_ptr<ScalableWidget>& view : childViews_) {
        view->update(dt);
    }
}

bool openLevelUpPopup() { return openLevelUpPopup(homeContextsReady() ? currentLinkedContext() : nullptr); }

bool openLevelUpPopup(HomeSettings* settings) {
    PopupManager* popups = PopupManager::findInstance();
    if (settings == nullptr || popups == nullptr) {
        return false;
    }
    const int32_t level = settings->getConfigValue(kLevelReachedValue, 0);
    // Leaving here touches nothing: a pending reward record stays with the home.
    if (level <= 0) {
        return false;
    }
    const bool shown = popups->showPopup(
        std::make_unique<LevelUpPopup>(level, settings->rewards.get(), settings->getConfigValue(kNextLevelValue, 0)), true,
        false, false);
    // Must follow the popup's construction, which reads this list. The record and value 30 are
    // cleared whatever showPopup returned; value 31 stays.
    settings->rewards.reset();
    settings->removeConfigValue(kLevelReachedValue);
    return shown;
}

} // namespace ql
