/*
 * Answers lookups about the running home and the data tables, and carries out two popup actions:
 * choosing a list item and submitting a player tag. The lookups share two private helpers, one
 * reaching the home context and one a table row, which turn a missing link into null. Of the
 * actions, one queues a home command and swaps popups, the other decodes typed text and sends a
 * contact request. The remote-notification flag is the one piece of state kept here.
 */
#include "app/HomeSharedQueries.h"

#include "core/LocalizedText.h"

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/PendingLinkRequests.h"
#include "app/ScreenPopupMaker.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "files/TextPaths.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

const HomeContext* sharedQueriesContext() {
    const HomeMode* home = runningHomeMode();
    return home != nullptr ? home->context() : nullptr;
}

const GameData* sharedQueriesRow(int table, const String& name) {
    DataTable* rows = DataTables::getTable(table);
    return rows != nullptr ? rows->findByNameSilent(name) : nullptr;
}

void sharedQueriesFloat(const char* text) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(String(text));
    }
}

// Starts false and holds whatever the setter last received; nothing here asks the platform.
bool gRegisteredForRemoteNotifications = false;

} // namespace

bool isRegisteredForRemoteNotifications() { return gRegisteredForRemoteNotifications; }
void setRegisteredForRemoteNotifications(bool registered) { gRegisteredForRemoteNotifications = registered; }

bool homeContextsReady() {
    const HomeContext* context = sharedQueriesContext();
    return context != nullptr && context->getLinkedContext() != nullptr;
}

HomeModel* currentHomeModelOfContext() {
    const HomeContext* context = sharedQueriesContext();
    return context != nullptr ? context->getModel() : nullptr;
}

const GameData* findThemeRow(const String& name) { return sharedQueriesRow(41, name); }
const GameData* findTable15Row(const String& name) { return sharedQueriesRow(15, name); }
const GameData* findTable56Row(const String& name) { return sharedQueriesRow(56, name); }
const GameData* getDefaultMusicRow() { return sharedQueriesRow(12, String(kDefaultMusicRow)); }

bool chooseListItem(int32_t choice, Popup& popup) {
    HomeMode* home = runningHomeMode();
    const HomeContext* context = sharedQueriesContext();
    const RewardLadder* list = context != nullptr ? context->ladder.get() : nullptr;
    // The current step can have no item, so this is checked before anything is queued or closed.
    if (home == nullptr || list == nullptr || list->getAt(list->currentStep()) == nullptr) {
        return false;
    }
    // Choice 2 at step 5 queues the arguments (5, 2, false).
    auto command = std::make_unique<SelectCombinedEntryCommand>();
    command->setInt(0, list->currentStep());
    command->setInt(1, choice);
    command->setBool(2, false);
    home->addCommand(std::move(command));
    popup.close();
    // The result is ignored: true means the command was queued, even if the track popup could not
    // be shown.
    openProgressTrackPopup(1);
    return true;
}

bool openProgressTrackPopup(int32_t tab) {
    const ScreenPopupMaker& screens = screenPopupMaker();
    PopupManager* popups = PopupManager::findInstance();
    // The maker can be unset, so it is tested before the call; the popup it returns may also be
    // null.
    if (!screens.progressTrackPopup || popups == nullptr) {
        return false;
    }
    std::unique_ptr<Popup> popup = screens.progressTrackPopup(tab, runningHomeMode());
    return popup != nullptr && popups->showPopup(std::move(popup), false, false, false);
}

PlayerTagSubmit submitPlayerTag(const String& typed) {
    String text;
    text.copyConvertedCase(typed.trim(), 1);
    HomeMode* home = runningHomeMode();
    const HomeContext* context = sharedQueriesContext();
    // The comparison uses the trimmed, upper-cased text, so the code typed in lower case matches
    // too. When configuration value 6 is not 1, the code falls through and is decoded like any
    // other tag.
    if (text == String(kAccountResetCode) && context != nullptr && context->getConfigValue(6, 0) == 1) {
        sharedQueriesFloat(kAccountResetText);
        if (home != nullptr && home->session() != nullptr) {
            LoadingState& loading = home->session()->loading();
            loading.forgetAccount(loading.slotIndex());
        }
        if (GameInstance* game = GameInstance::current()) {
            game->requestRestart();
        }
        return PlayerTagSubmit::kAccountReset;
    }
    if (text.isEmpty()) {
        sharedQueriesFloat(localized(String(kPlayerTagEmptyText)).c_str());
        return PlayerTagSubmit::kEmpty;
    }
    // Both parts start negative, so a decode that leaves either one unset is rejected below.
    int32_t high = -1;
    int32_t low = -1;
    PlayerTagCodec().decodeTag(text, high, low);
    if (high < 0 || low < 0) {
        sharedQueriesFloat(localized(String(kPlayerTagInvalidText)).c_str());
        return PlayerTagSubmit::kInvalid;
    }
    return PendingLinkRequests::instance().sendTagContact(high, low) ? PlayerTagSubmit::kSent
                                                                      : PlayerTagSubmit::kNotSent;
}

} // namespace ql
