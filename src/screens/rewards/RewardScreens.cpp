/*
 * Hooks the reward screens into the rest of the program in one pass. A table of factory callbacks
 * is filled and handed over as the reward view maker, then the popup kinds go into the popup
 * registry. The maker's callbacks build views and popups from data the caller passes in, while the
 * registry's factories for the opening, list and grid popups take no data and use fixed arguments.
 */
#include "screens/rewards/RewardScreens.h"

#include <memory>

#include "app/ProgressTrackViews.h"
#include "app/RewardViewMaker.h"
#include "home/HomeSettings.h"
#include "screens/rewards/ActionConfirmPopup.h"
#include "screens/rewards/RewardBundlePopup.h"
#include "screens/rewards/RewardGridPopup.h"
#include "screens/rewards/RewardListPopup.h"
#include "screens/rewards/RewardOpeningPopup.h"
#include "screens/rewards/RewardViews.h"
#include "ui/Popup.h"

namespace ql {

namespace {

// The item and slot popups share one kind and differ in their class and name. The three kinds
// registered with a factory below are guarded by isRegistered, so a repeated call leaves their
// first registration in place.
void registerRewardPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerOpenedKind<ItemRewardPopup>(RewardClaimPopup::kKind, String("item_reward"));
    registry.registerOpenedKind<SlotRewardPopup>(RewardClaimPopup::kKind, String("slot_reward"));
    registerActionConfirmPopupKind();
    // The reward groups' popups: the opening popup made empty (the groups come after it opened), the grid
    // unnumbered (its opener makes it with the batch's index, rewardGridPopup of the maker).
    if (!registry.isRegistered(RewardOpeningPopup::kKind)) {
        registry.registerKind<RewardOpeningPopup>(RewardOpeningPopup::kKind, String("reward_opening"),
                                                  [](int) -> std::unique_ptr<Popup> { return std::make_unique<RewardOpeningPopup>(); });
    }
    if (!registry.isRegistered(RewardListPopup::kKind)) {
        registry.registerKind<RewardListPopup>(RewardListPopup::kKind, String("reward_list"), [](int) -> std::unique_ptr<Popup> {
            return RewardListPopup::create(reward_list::kContentsListType, 0, -1, false);
        });
    }
    if (!registry.isRegistered(RewardGridPopup::kKind)) {
        // The int handed to the factory is ignored: a grid made through the registry has index 0
        // and the fixed title. The maker's rewardGridPopup callback passes both values through
        // instead.
        registry.registerKind<RewardGridPopup>(RewardGridPopup::kKind, String("reward_grid"),
                                               [](int) -> std::unique_ptr<Popup> { return std::make_unique<RewardGridPopup>(0, true); });
    }
}

} // namespace

// The home's track button scales the entry views it is given by their square.
static_assert(RewardSlotView::kSize == ProgressTrackButton::kRewardViewSize);

void installRewardViews() {
    RewardViewMaker maker;
    maker.entryView = [](const RewardEntry& reward, int32_t layout) -> std::unique_ptr<DisplayObject> {
        return makeRewardSlotView(reward, layout);
    };
    // The result is widened to DisplayObject, so callers of the maker need not know the concrete
    // view classes.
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
    maker.rewardGridPopup = [](int32_t index, bool fixedTitle) -> std::unique_ptr<Popup> {
        return std::make_unique<RewardGridPopup>(index, fixedTitle);
    };
    // The maker is moved from here on, so every callback has to be set above this line.
    installRewardViewMaker(std::move(maker));
    registerRewardPopupKinds();
}

} // namespace ql
