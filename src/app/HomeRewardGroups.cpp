// The home screen holder's side of the reward groups a granting command publishes: the router to the
// reward opening popup and the reward grid popup.

#include <algorithm>
#include <memory>

#include "app/HomeEventPopups.h"
#include "app/HomeScreenHolder.h"
#include "app/RewardGroupPopups.h"
#include "app/RewardViewMaker.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/RewardGroup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr int32_t kKind22 = 22;

IRewardOpeningPopup* findOpeningPopup(const PopupManager& popups) {
    return queryPopupInterface<IRewardOpeningPopup>(popups.findPopupByType(kRewardOpeningPopupKind));
}

IRewardGridPopup* findGridPopup(const PopupManager& popups) {
    return queryPopupInterface<IRewardGridPopup>(popups.findPopupByType(kRewardGridPopupKind));
}

} // namespace

void resetKind75Panel(IndexedPopup& popup) {
    popup.subPanel.counter = 0;
    popup.subPanel.refresh = true;
}

std::unique_ptr<IndexedPopup> createIndexedPopup(int32_t index, int mode) {
    return std::make_unique<IndexedPopup>(index, mode);
}

bool HomeScreenHolder::openRewardPopup() {
    PopupManager* popups = PopupManager::findInstance();
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (popups == nullptr || !registry.canCreate(kRewardOpeningPopupKind)) {
        return false;
    }
    std::unique_ptr<Popup> popup = registry.create(kRewardOpeningPopupKind);
    return popup != nullptr && popups->showPopup(std::move(popup), true, false, true);
}

void HomeScreenHolder::onRewardGroups(const RewardGroupEvent& event) {
    if (event.groups == nullptr) {
        return;
    }
    const RewardGroupList& groups = *event.groups;
    if (std::any_of(groups.begin(), groups.end(), [](const auto& group) { return group->containsKind(kKind22); })) {
        kind22Rewards = true;
    }
    if (IndexedPopup* indexed = findIndexedPopup()) {
        resetKind75Panel(*indexed);
    }
    PopupManager* popups = PopupManager::findInstance();
    switch (event.type) {
    case 0: {
        IRewardOpeningPopup* opening = popups != nullptr ? findOpeningPopup(*popups) : nullptr;
        if (opening == nullptr) {
            debugLog(kRewardPopupMissingText);
            openRewardPopup();
            opening = popups != nullptr ? findOpeningPopup(*popups) : nullptr;
        }
        if (opening == nullptr) {
            return; // the event is dropped
        }
        if (rewardPopupValues[0] > 0 && rewardPopupValues[1] != -1) {
            opening->setPresetValues(rewardPopupValues[0], rewardPopupValues[1]);
        }
        opening->setGroups(groups);
        return;
    }
    case 1:
    case 3: {
        if (popups == nullptr) {
            return;
        }
        if (IRewardGridPopup* grid = findGridPopup(*popups)) {
            grid->fillGrid(groups);
            return;
        }
        std::unique_ptr<Popup> made = makeRewardGridPopup(event.argument, event.type == 3);
        if (made == nullptr || !popups->showPopup(std::move(made), false, false, true)) {
            return;
        }
        if (IRewardGridPopup* grid = findGridPopup(*popups)) {
            grid->fillGrid(groups);
        }
        return;
    }
    case 2:
        return;
    default:
        reportError(String::format(kRewardTypeError, event.type));
        return;
    }
}

} // namespace ql
