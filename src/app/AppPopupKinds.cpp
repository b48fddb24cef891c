/*
 * Fills the popup kind registry, giving each popup class a kind number and a name. Kinds that can
 * start blank are registered with a maker; kinds that depend on what their opener shows are
 * registered without one. registerGamePopupKinds is the entry for the whole game and runs the
 * separate registration functions in turn, while registerAppPopupKinds adds this application's
 * share.
 */
#include "app/AppPopupKinds.h"

#include <memory>

#include "app/AccountFlowPopup.h"
#include "app/CallbackPopup.h"
#include "app/ConfirmRequestPopup.h"
#include "app/ContentPopup.h"
#include "app/HomeEventPopups.h"
#include "app/HomeModelViews.h"
#include "app/HomeScreenActions.h"
#include "app/HomeUiContext.h"
#include "app/InfoPagesPopup.h"
#include "app/LevelUpPopup.h"
#include "app/ListPopup.h"
#include "app/ModelEntryPopups.h"
#include "app/NumberEntryPopup.h"
#include "app/OptionFlagCommands.h"
#include "app/PlayerPopup.h"
#include "app/ListWaitPanel.h"
#include "app/RequestPopup.h"
#include "app/ScreenPopupMaker.h"
#include "app/SpendingWarningPopup.h"
#include "app/TextDialogs.h"
#include "app/WebContentPopup.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"

namespace ql {

namespace {
// T is named by the caller because the registry needs the class itself, while Make is deduced from
// the lambda.
template <class T, class Make>
void addAppKind(int kind, const char* name, Make make) {
    // The maker is captured by copy, so it stays valid after this call returns. Its integer
    // argument is ignored, and the explicit return type turns the pointer to T into a pointer to
    // Popup.
    PopupKindRegistry::instance().registerKind<T>(kind, String(name), [make](int) -> std::unique_ptr<Popup> { return make(); });
}
} // namespace

void registerAppPopupKinds() {
    // Each made empty: the opener fills it in (or the popup shows its placeholders).
    addAppKind<RequestPopup>(RequestPopup::kKind, "matchmaking_wait", [] { return std::make_unique<RequestPopup>(); });
    addAppKind<ListWaitPanel>(ListWaitPanel::kKind, "list_wait", [] { return std::make_unique<ListWaitPanel>(); });
    addAppKind<AccountFlowPopup>(account_flow::kPopupKind, "account_pages", [] { return std::make_unique<AccountFlowPopup>(); });
    addAppKind<IndexedPopup>(IndexedPopup::kKind, "indexed", [] { return std::make_unique<IndexedPopup>(0); });
    // The zeros, nulls and empty texts given to constructors here and below only stand in for
    // content, so these classes must accept them.
    addAppKind<LevelUpPopup>(LevelUpPopup::kKind, "level_up", [] { return std::make_unique<LevelUpPopup>(0, nullptr, 0); });
    addAppKind<InfoPagesPopup>(InfoPagesPopup::kKind, "info_pages", [] { return std::make_unique<InfoPagesPopup>(String()); });
    addAppKind<PlayerPopup>(PlayerPopup::kKind, "player", [] { return std::make_unique<PlayerPopup>(LongId()); });
    addAppKind<StoredTextPopup>(StoredTextPopup::kKind, "stored_text",
                         [] { return std::make_unique<StoredTextPopup>(String(), String()); });
    // This entry takes its number from the base class Popup, not from ModelPopup.
    addAppKind<ModelPopup>(Popup::kDefaultKind, "model", [] { return std::make_unique<ModelPopup>(0, String()); });
    addAppKind<EntryCollectingPopup>(model_entries::kCollectorPopupKind, "entry_collector",
                                     [] { return std::make_unique<EntryCollectingPopup>(); });
    // Made by their openers from what they show: the model entry popup's kinds (from a home entry) and the
    // reward claim's forms (an item or a slot).
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    // One class is registered five times in a row, under a different constant and name each time,
    // so a further kind of ModelEntryPopup needs its own line.
    registry.registerOpenedKind<ModelEntryPopup>(model_entries::kCountPopupKind, "entry_count");
    registry.registerOpenedKind<ModelEntryPopup>(model_entries::kDismissPopupKind, "entry_numbers");
    registry.registerOpenedKind<ModelEntryPopup>(model_entries::kRewardCommandPopupKind, "entry_reward_waiting");
    registry.registerOpenedKind<ModelEntryPopup>(model_entries::kSingleItemPopupKind, "entry_rewards");
    registry.registerOpenedKind<ModelEntryPopup>(model_entries::kContentsPopupKind, "entry_contents");
    registry.registerOpenedKind<ConfirmRequestPopup>(confirm_request::kKind, "confirm_request");
    registerHomeRoomPopupKinds();
    // Classes of shared kinds, made by name.
    addAppKind<ContentPopup>(ContentPopup::kKind, "content", [] { return std::make_unique<ContentPopup>(0, 0, nullptr); });
    // The number comes from Popup146 while the class made is RewardNoticePopup, so changing that
    // constant moves this entry as well.
    addAppKind<RewardNoticePopup>(Popup146::kKind, "reward_notice", [] { return std::make_unique<RewardNoticePopup>(0, 0); });
}

void registerGamePopupKinds() {
    registerStandardPopupKinds();
    registerWebContentPopupKinds();
    registerNumberEntryPopupKind();
    registerCallbackPopupKind();
    registerSpendingWarningPopupKind();
    // This call also covers registerAppPopupKinds, which is why that function is not called here
    // by name.
    registerHomePopupKinds();
    registerOptionsPanelKind();
    // The screens' popups, once the client installed them.
    if (const ScreenPopupMaker& screens = screenPopupMaker(); screens.registerKinds) {
        // Without an installed function this step is passed over silently, so a maker installed
        // after this call does not get its kinds registered by it.
        screens.registerKinds();
    }
}

} // namespace ql
