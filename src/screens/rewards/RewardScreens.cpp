#include "screens/rewards/RewardScreens.h"

#include <memory>

#include "app/RewardViewMaker.h"
#include "home/HomeSettings.h"
#include "screens/rewards/ActionConfirmPopup.h"
#include "screens/rewards/RewardBundlePopup.h"
#include "screens/rewards/RewardViews.h"
#include "ui/Popup.h"

namespace ql {

namespace {

void registerRewardPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerOpenedKind<ItemRewardPopup>(RewardClaimPopup::kKind, String("item_reward"));
    registry.registerOpenedKind<SlotRewardPopup>(RewardClaimPopup::kKind, String("slot_reward"));
    registerActionConfirmPopupKind();
}

} // namespace

void installRewardViews() {
    RewardViewMaker maker;
    maker.entryView = [](const RewardEntry& reward, int32_t layout) -> std::unique_ptr<DisplayObject> {
        return makeRewardSlotView(reward, layout);
    };
    maker.bundleView = [](const RewardBundle& bundle, int32_t listMode, const String& title) -> std::unique_ptr<DisplayObject> {
        return createRewardItemView(bundle, listMode, title);
    };
    maker.showBundlePopup = openRewardBundlePopup;
    maker.itemRewardPopup = [](const GameData* item, int32_t entryId, int32_t second, bool secondArea,
                               HomeMode* home) -> std::unique_ptr<Popup> {
        return std::make_unique<ItemRewardPopup>(item, entryId, second, secondArea, home);
    };
    maker.slotRewardPopup = [](const RewardSlot& slot, int32_t entryId, int32_t second, HomeMode* home) -> std::unique_ptr<Popup> {
        return std::make_unique<SlotRewardPopup>(slot, entryId, second, home);
    };
    installRewardViewMaker(std::move(maker));
    registerRewardPopupKinds();
}

} // namespace ql
