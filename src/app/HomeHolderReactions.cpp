// The home screen holder's reactions to the home logic's events that reach popups by kind, the home screen
// and the message manager's time stamps (the list handlers are in HomeHolderEvents.cpp). Each step checks
// what it touches: without the popup manager, the popup or the home screen it is skipped.

#include <algorithm>

#include "app/ClientSession.h"
#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/PurchaseManager.h"
#include "app/KakaoBridge.h"
#include "app/LineBridge.h"
#include "app/ModelEntryPopups.h"
#include "app/ScreenPopupMaker.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/DataTable.h"
#include "data/KeychainFlags.h"
#include "app/GroupState.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeSettings.h"
#include "app/HomeUiContext.h"
#include "home/HomeModel.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "port/device/DeviceInfo.h"
#include "ui/CountPopup.h"
#include "ui/PopupManager.h"

namespace ql {

// Turns events of the home logic into calls on whichever popups and home screen exist at that
// moment. Popups are looked up by kind for each event and asked for an interface, so a popup of
// the right kind that does not offer it is treated like an absent one. Pointers found this way are
// not kept between events, and after a popup is closed or reopened the lookup has to be repeated.
// Screen refreshes with a reason travel through the popup manager and come back with reason 0,
// guarded by a running flag. Other handlers stamp times on the message manager, keep the home mark
// and its keychain entry, or send the delivery request.
IHomeEventPopup* findHomeEventPopup(int kind) {
    const PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<IHomeEventPopup>(popups->findPopupByType(kind)) : nullptr;
}

IndexedPopup* findIndexedPopup() {
    const PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<IndexedPopup>(popups->findPopupByType(IndexedPopup::kKind)) : nullptr;
}

// The result is the count callForPopupTypes reports, not a count of the popups that took the
// value; a popup without the interface is visited but left alone.
int giveEventIntToBroadcastPopups(int32_t value) {
    const PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return 0;
    }
    return popups->callForPopupTypes([value](Popup& popup) {
        if (auto* target = queryPopupInterface<IHomeEventPopup>(&popup)) {
            target->takeEventInt(value);
        }
    });
}

namespace {

// Both popups of the list pair are open: the list (39) and its detail (27).
bool listPairOpen() {
    const PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr && popups->findListPopupPair() != nullptr;
}

// The text of a key as a floating text at the default message position.
void showFixedText(const char* key) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(localized(String(key)));
    }
}

// Both kinds are tried, so the caller need not know which one is open. Opening a new value popup
// or changing the index starts from here.
void closeValuePopups() {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closePopupOfKind(HomeScreenHolder::kValuePopupKinds[0]);
        popups->closePopupOfKind(HomeScreenHolder::kValuePopupKinds[1]);
    }
}

} // namespace

// Reason 0 also closes the screen's overlays, before the refresh; with any other reason they stay.
// The counter includes calls made while no home screen exists.
void HomeScreenHolder::refreshHomeScreen(int reason) {
    ++screenRefreshes;
    if (homeScreen != nullptr) {
        if (reason == 0) {
            homeScreen->closeOverlays();
        }
        homeScreen->refreshAll();
    }
}

// A refresh with a reason goes to the top popup first and reaches the home screen on the way back.
// For example, reason 2 sets the flag and calls refreshTopPopup, which returns here with 0 and so
// runs refreshHomeScreen(0).
void HomeScreenHolder::refreshForPopups(int reason) {
    PopupManager* popups = PopupManager::findInstance();
    // This test must stay ahead of the flag test: the returning call arrives while the flag is set
    // and would otherwise be dropped, leaving the home screen stale.
    if (reason == 0 || popups == nullptr) {
        refreshHomeScreen(reason);
        return;
    }
    // A second refresh with a reason during the first is dropped; otherwise the two functions
    // could call each other without end.
    if (popupRefreshRunning_) {
        return;
    }
    popupRefreshRunning_ = true;
    popups->refreshTopPopup(); // back here with reason 0
    popupRefreshRunning_ = false;
}

void HomeScreenHolder::refreshBadgeLayer() {
    if (homeScreen != nullptr) {
        homeScreen->refreshBadgeLayer();
    }
}

// The index is not checked here, so callers pass one of the kStamp constants. The value is raw
// ticks, not milliseconds; without a session or manager no stamp is taken.
void HomeScreenHolder::stampTime(int which) {
    if (MessageManager* manager = home_.session() != nullptr ? home_.session()->manager() : nullptr) {
        manager->homeTimestamps[static_cast<size_t>(which)] = getTimeTicks();
    }
}

// The stamp comes first, so views rebuilt below already find the new time.
void HomeScreenHolder::stampTimeE() {
    stampTime(kStampE);
    if (homeScreen != nullptr) {
        homeScreen->refreshPanels();
    }
    if (IndexedPopup* list = findIndexedPopup()) {
        // The list's own selection is read and handed straight back, which carries it through the
        // rebuild.
        list->rebuildList(-1, list->selection(), -1);
    }
    GroupState::getInstance().refreshViews(); // the group list shows anew
}

// The fourth member of the status is always true for values arriving this way.
void HomeScreenHolder::forwardToGroupState(int32_t a, int32_t b, int32_t c) {
    GroupState::getInstance().tallyList().setStatus({a, b, c, true});
}

void HomeScreenHolder::stampEntryTime(HomeEntry* entry) {
    if (entry != nullptr) {
        entry->stampedTime = getTimeTicks();
    }
}

namespace {
// Belongs to the process and not to a holder, so it survives leaving and entering the home. It
// starts at 0 and changes only in setHomeMarkAndRefresh; nothing here reads it back from the
// keychain.
int32_t gHomeMark = 0;
} // namespace

int32_t getHomeMark() { return gHomeMark; }

// The environment's name is part of the entry name, which keeps the marks of differently named
// environments apart. An empty result means there is no session and tells the caller not to write.
String HomeScreenHolder::homeMarkEntryName() const {
    const ClientSession* session = home_.session();
    return session != nullptr ? String(kHomeMarkEntryPrefix) + LoadingState::getEnvironmentName(session->loading().slotIndex())
                              : String();
}

// The variable is set before the refresh, so a screen asking getHomeMark meanwhile gets the new
// value. The keychain holds it as decimal text, 12 as "12"; without a session the mark lives in
// memory only.
void HomeScreenHolder::setHomeMarkAndRefresh(int32_t value) {
    gHomeMark = value;
    if (const String name = homeMarkEntryName(); !name.isEmpty()) {
        writeKeychainEntry(name, String::format("%d", value));
    }
    if (homeScreen != nullptr) {
        homeScreen->refreshAll();
    }
}

// The child count is tested first, so an empty home screen gives null instead of an access to a
// child it lacks.
DisplayObject* HomeScreenHolder::getFirstHomeScreenChild() const {
    return homeScreen != nullptr && homeScreen->getNumChildren() > 0 ? homeScreen->getChildAt(0) : nullptr;
}

// Unlike stampTimeE, which rebuilds the open list in place, this replaces the list popup with a
// new one.
void HomeScreenHolder::stampTimeC() {
    stampTime(kStampC);
    reopenListPopup();
}

// The two kinds differ in what a refusal means: the first popup's answer is ignored, while the
// second is closed when it does not accept the list.
void HomeScreenHolder::onListUpdated(const void* list) {
    ++listUpdates;
    if (IHomeEventPopup* bundle = findHomeEventPopup(kListTakingKinds[0])) {
        bundle->takeList(list);
    }
    if (IHomeEventPopup* matching = findHomeEventPopup(kListTakingKinds[1]); matching != nullptr && !matching->takeList(list)) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->closePopupOfKind(kListTakingKinds[1]);
        }
    }
}

// Returns whether the popup was shown. Suppression, a busy popup or a missing manager end the call
// before anything is built or rebuilt.
bool HomeScreenHolder::showOfferPopup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || offerPopupSuppressed) {
        return false;
    }
    if (const IHomeEventPopup* busy = findHomeEventPopup(kBusyPopupKind); busy != nullptr && busy->isBusy()) {
        return false;
    }
    // The offers of the offer table, as many as the popup has slots.
    std::vector<const GameData*> offers;
    if (const DataTable* table = DataTables::getTable(2)) {
        // Slots are counted by rows accepted, not rows visited: if row 1 is missing, row 2 takes
        // the second slot. The table may also end before the slots are full, or give no offers at
        // all.
        for (int i = 0; i < table->rowCount() && static_cast<int>(offers.size()) < kOfferPopupSlots; ++i) {
            if (const GameData* row = DataTables::getRow(2, i)) {
                offers.push_back(row);
            }
        }
    }
    const ScreenPopupMaker& screens = screenPopupMaker();
    // The maker may not have been set, and calling an empty std::function would throw, so that
    // case becomes a null popup.
    std::unique_ptr<Popup> offerPopup = screens.offerPopup ? screens.offerPopup(std::move(offers), -1, &home_) : nullptr;
    const bool shown = offerPopup != nullptr && popups->showPopup(std::move(offerPopup), true, false, false);
    // The list is rebuilt whether or not the offer popup appeared.
    if (IndexedPopup* list = findIndexedPopup()) {
        list->rebuildList(-1, list->selection(), -1);
    }
    return shown;
}

// The event's value is not used; the rebuild runs with the fixed index.
void HomeScreenHolder::rebuildListPopup(int32_t /*value*/) {
    if (IndexedPopup* list = findIndexedPopup()) {
        list->rebuildList(0, -1, kRebuildIndex);
    }
}

void HomeScreenHolder::notifyHomeScreenA() {
    if (homeScreen != nullptr) {
        homeScreen->notifyA();
    }
}

// The removed entry is handed to the popups during this call, so it must still be alive until the
// call returns.
void HomeScreenHolder::onEntryRemoved(const HomeEntry* entry) {
    ++modelChanges;
    if (IHomeEventPopup* list = findHomeEventPopup(PopupManager::kListPopupKind)) {
        list->takeRemovedEntry(entry);
        // The detail popup is told of a removal only while the list popup is there as well.
        if (IHomeEventPopup* detail = findHomeEventPopup(PopupManager::kCharacterPopupKind)) {
            detail->refreshForEntry(entry);
        }
    }
    if (IHomeEventPopup* entries = findHomeEventPopup(kEntryPopupKind)) {
        entries->takeRemovedEntry(entry);
    }
    // Reason 0 goes directly to the home screen and closes its overlays too.
    refreshHomeScreen(0);
}

// A null entry is still passed to the detail and entry popups, but the home screen is left out
// because the entry's type is needed there.
void HomeScreenHolder::onEntryChanged(const GameData* /*row*/, const HomeEntry* entry) {
    ++modelChanges;
    // This comparison only feeds a counter; the refreshes below run for any entry.
    if (entry != nullptr && firstSameListItem(headEntry) == entry) {
        ++headEntryRefreshes;
    }
    if (IHomeEventPopup* detail = findHomeEventPopup(PopupManager::kCharacterPopupKind)) {
        detail->refreshForEntry(entry);
    }
    if (IHomeEventPopup* entries = findHomeEventPopup(kEntryPopupKind)) {
        // The clip is lent as a raw pointer; the holder keeps ownership.
        entries->takeChangedEntry(entry, backgroundClip.get());
    }
    if (IHomeEventPopup* list = findHomeEventPopup(PopupManager::kListPopupKind)) {
        list->refreshLists();
    }
    if (homeScreen != nullptr && entry != nullptr) {
        homeScreen->showEntryKind(entry->getType());
    }
}

// The popup of entries gets both the value and the index, while the home screen stores the index
// alone as the row's value.
void HomeScreenHolder::onEntryMoved(const GameData* row, intptr_t value, int32_t index) {
    if (IHomeEventPopup* detail = findHomeEventPopup(PopupManager::kCharacterPopupKind)) {
        detail->refreshForRow(row);
    }
    if (IHomeEventPopup* entries = findHomeEventPopup(kEntryPopupKind)) {
        entries->takeMovedEntry(value, index, true, row);
    }
    if (IHomeEventPopup* list = findHomeEventPopup(PopupManager::kListPopupKind)) {
        list->refreshLists();
    }
    if (homeScreen != nullptr) {
        homeScreen->setRowValue(row, index);
    }
}

// The popup is built from a reference to the entry, hence the null test first. The entry's type
// decides the popup kind, and backing is passed on unchanged as the last display option.
bool HomeScreenHolder::showEntryPopup(const HomeEntry* entry, bool backing) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || entry == nullptr) {
        return false;
    }
    return popups->showPopup(std::make_unique<ModelEntryPopup>(pendingEntryPopupKind(entry->getType()), *entry, &home_),
                             true, false, backing);
}

void HomeScreenHolder::openEntryPopup(const GameData* /*row*/, const HomeEntry* entry) { showEntryPopup(entry, true); }

// Differs from openEntryPopup in passing no backing and in pointing the home screen at the entry's
// type, which happens even if the popup could not be shown.
void HomeScreenHolder::openEntryDetailPopup(const GameData* /*row*/, const HomeEntry* entry) {
    showEntryPopup(entry, false);
    if (homeScreen != nullptr && entry != nullptr) {
        homeScreen->showEntryKind(entry->getType());
    }
}

void HomeScreenHolder::refreshEntryPanels(const GameData* /*row*/) {
    if (IHomeEventPopup* list = findHomeEventPopup(PopupManager::kListPopupKind)) {
        list->refreshLists();
    }
}

void HomeScreenHolder::showFixedMessage() { showFixedText(kFixedMessageText); }

void HomeScreenHolder::resetTrackPopup() {
    if (IHomeEventPopup* track = findHomeEventPopup(kTrackPopupKind)) {
        track->resetToFirstTab();
    }
}

// The track popup returns to its first tab even when there is no purchase manager to ask.
void HomeScreenHolder::requestPlatformData(const GameData* item) {
    if (PurchaseManager* purchases = getPurchaseManager()) {
        purchases->requestMissingProducts({item});
    }
    resetTrackPopup();
}

void HomeScreenHolder::forwardToHomeScreenA(const void* object) {
    if (homeScreen != nullptr) {
        homeScreen->forwardA(object);
    }
}

void HomeScreenHolder::forwardToHomeScreenB(int32_t a, int32_t b) {
    if (homeScreen != nullptr) {
        homeScreen->forwardB(a, b);
    }
}

void HomeScreenHolder::forwardToHomeScreenC(int32_t a, int32_t b) {
    if (homeScreen != nullptr) {
        homeScreen->forwardC(a, b);
    }
}

void HomeScreenHolder::refreshPopupCounters(int32_t /*value*/, const void* /*object*/) {
    if (IHomeEventPopup* list = findHomeEventPopup(PopupManager::kListPopupKind)) {
        list->updateCounterPanels();
    }
}

// The home screen takes the new value in any case; the player state goes to the detail popup only
// while the list pair is open.
void HomeScreenHolder::onEntryValueChanged(const GameData* row, int32_t value) {
    if (homeScreen != nullptr) {
        homeScreen->setRowValue(row, value);
    }
    if (listPairOpen()) {
        if (IHomeEventPopup* detail = findHomeEventPopup(PopupManager::kCharacterPopupKind)) {
            detail->takePlayerState(home_.player());
        }
    }
}

// Adds up the reported counts over all calls, so it is a running total and not the reach of the
// last event.
void HomeScreenHolder::runOnPopupsB(int32_t value) { popupBroadcasts += giveEventIntToBroadcastPopups(value); }

// The text key is the prefix plus the row's name after case conversion; a null row leaves the
// prefix alone as the key. The value replaces the placeholder as decimal text, so -3 appears as
// "-3".
String HomeScreenHolder::rowMessageText(const GameData* row, intptr_t value) {
    String upper;
    if (row != nullptr) {
        upper.copyConvertedCase(row->getName(), 1);
    }
    // intptr_t differs in width between platforms, so it is widened to match the %lld format.
    return localized(String(kRowMessagePrefix) + upper)
        .replace(String(kRowMessagePlaceholder), String::format("%lld", static_cast<long long>(value)));
}

void HomeScreenHolder::showRowMessage(const GameData* row, intptr_t value) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(rowMessageText(row, value));
    }
}

void HomeScreenHolder::updateTimerPopup(int which) {
    const PopupManager* popups = PopupManager::findInstance();
    auto* timer = popups != nullptr ? queryPopupInterface<IHomeEventPopup>(popups->findOpenPopupType32()) : nullptr;
    if (timer == nullptr) {
        return;
    }
    // Tablets show the long timer display.
    timer->updateTimer(which, getDeviceInfo().modelIdentifier().rfind("iPad", 0) == 0 ? 2 : 1);
    // Cleared only after the update, so the first update for timer 0 still runs with its
    // first-update mark in place.
    if (which == 0) {
        timer->clearFirstUpdate();
    }
}

// Does nothing unless a list popup is open, so callers may use it without testing. The new popup
// takes over the old one's index and scroll position.
void HomeScreenHolder::reopenListPopup() {
    PopupManager* popups = PopupManager::findInstance();
    IndexedPopup* open = findIndexedPopup();
    if (popups == nullptr || open == nullptr) {
        return;
    }
    // Both values are read before close, while the old popup is certain to be intact.
    const float scroll = open->scrollPosition();
    const int32_t index = open->index();
    open->close();
    auto reopened = createIndexedPopup(index);
    // The raw pointer is taken before ownership moves to the manager and is used only if showPopup
    // accepts the popup; after a refusal it may dangle.
    IndexedPopup* shown = reopened.get();
    // The closing one still stands on the stack but no longer counts as open: the new one needs no force.
    if (popups->showPopup(std::move(reopened), false, false, true)) {
        // A position below the minimum is raised to it; larger ones are kept as they were.
        shown->scrollTo(std::max(scroll, IndexedPopup::kMinReopenScroll));
        ++listPopupsReopened;
    }
}

// The index is remembered even without a popup manager, but nothing is refreshed then, the badge
// layer included.
void HomeScreenHolder::onIndexChanged(int32_t index) {
    selectedIndex = index;
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    if (IndexedPopup* open = findIndexedPopup()) {
        // The new one opens at the linked context's index (the one the server set).
        const HomeContext* context = home_.context();
        const HomeSettings* linked = context != nullptr ? context->getLinkedContext() : nullptr;
        open->close();
        // The linked stamp wins over the argument: with index 3 and stamp 5 the popup opens at 5
        // while selectedIndex stays 3. The argument is used only when no context is linked.
        popups->showPopup(createIndexedPopup(linked != nullptr ? linked->stamp : index), false, true, true);
    }
    closeValuePopups();
    reopenListPopup();
    // Looked up again, because the reopening above has replaced the popup found earlier.
    if (IndexedPopup* list = findIndexedPopup()) {
        list->refreshHeader();
    }
    refreshBadgeLayer();
}

// Earlier value popups are closed first, so a new value replaces the old one instead of stacking
// on it.
void HomeScreenHolder::openValuePopup(int32_t value) {
    closeValuePopups();
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showPopup(createTextPopup(kValuePopupType, String::format("%d", value)), true, false, true);
    }
}

void HomeScreenHolder::forwardToListPopup(int32_t value) {
    if (IndexedPopup* list = findIndexedPopup()) {
        list->takeListValue(value);
    }
}

void HomeScreenHolder::onRowTypeEvent(const GameData* row, int32_t value) {
    // Rows of other tables are ignored, but a null row passes: with a null row and value 0, only
    // the first item of the row tabs is refreshed.
    if (row != nullptr && row->getTableId() != kRowEventTables[0] && row->getTableId() != kRowEventTables[1]) {
        return;
    }
    if (value == 1) {
        if (IHomeEventPopup* detail = findHomeEventPopup(PopupManager::kCharacterPopupKind)) {
            detail->rebuild();
        }
    }
    if (IHomeEventPopup* rows = findHomeEventPopup(kRowTabsPopupKind)) {
        rows->refreshFirstItem();
    }
}

// Needs a linked context with a non-empty text to fill the placeholder. Without it the popups are
// not asked to refresh their notice either.
void HomeScreenHolder::showLinkedNotice() {
    const HomeContext* context = home_.context();
    const HomeSettings* linked = context != nullptr ? context->getLinkedContext() : nullptr;
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || linked == nullptr || linked->textB == nullptr || linked->textB->isEmpty()) {
        return;
    }
    popups->showFloatingText(localized(String(kLinkedNoticeText)).replace(String(kLinkedNoticePlaceholder), *linked->textB));
    ++linkedNoticesShown;
    popups->callForPopupTypes([](Popup& popup) {
        if (auto* target = queryPopupInterface<IHomeEventPopup>(&popup)) {
            target->refreshNotice();
        }
    });
}

bool HomeScreenHolder::showCountPopup(int32_t count, bool alternative) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    CountRecord record;
    // Target and first value are the same count, so the record describes no difference between
    // them.
    record.targetValue = count;
    record.first = count;
    record.showOnly = alternative;
    return popups->showPopup(std::make_unique<CountPopup>(record, nullptr), false, false, true);
}

// The value is saved in both cases, but only 0 goes on to the bridges: 1 is stored and the method
// returns.
void HomeScreenHolder::onConfigValue15Changed() {
    const HomeContext* context = home_.context();
    if (context == nullptr) {
        return;
    }
    const int32_t value = context->getConfigValue(15, 0);
    if (GameInstance* game = GameInstance::current()) {
        game->setSavedValueB(value); // as the home data hands it over
    }
    if (value != 0) {
        return;
    }
    startAccountBridges();
    if (GameInstance* game = GameInstance::current()) {
        sendAdvertisingIdOnce(*game);
    }
    // Counts each pass with value 0, also when there is no game instance to send the identifier
    // for.
    ++bridgeStarts;
}

// Works in two independent parts: first the popup is made if needed and its sections refreshed,
// then the model's open delivery is handled. The second part runs even if no popup could be shown.
void HomeScreenHolder::onDeliveryEvent() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups != nullptr && popups->findPopupByType(kDeliveryPopupKind) == nullptr) {
        // The kind's one class (the theme track popup, which the battle view registers): no stand-in of
        // another class on its kind.
        if (PopupKindRegistry::instance().canCreate(kDeliveryPopupKind)) {
            popups->showPopup(PopupKindRegistry::instance().create(kDeliveryPopupKind), true, false, true);
        } else {
            debugLog(String::format("delivery event: no popup of kind %d can be made", kDeliveryPopupKind));
        }
    }
    // The lookup is repeated after the creation step, so a popup shown a moment ago is refreshed
    // by the same event. If none could be made or shown, it finds nothing.
    if (IHomeEventPopup* delivery = popups != nullptr ? findHomeEventPopup(kDeliveryPopupKind) : nullptr) {
        delivery->refreshSections();
    }
    const HomeContext* context = home_.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    if (model == nullptr || !model->openDelivery.open) {
        return;
    }
    const HomeUiContext& ui = HomeUiContext::getInstance();
    // No delivery list means the value becomes the home mark. With a list, a request goes out only
    // if it holds exactly one item and none is current; two items, or a current item of 0 or
    // higher, send nothing.
    if (ui.deliveryList == nullptr) {
        setHomeMarkAndRefresh(model->openDelivery.value); // the mark, its keychain entry, the full refresh
    } else if (ui.deliveryList->size() == 1 && ui.currentDeliveryItem < 0) {
        auto message = makeCatalogueMessage(kDeliveryRequestMessage);
        if (message != nullptr) {
            message->fields().setNumber("value1", model->openDelivery.id);
            message->fields().setNumber("value2", model->openDelivery.value);
            message->fields().setNumber("value3", 0);
            if (MessageManager* messages = MessageManager::global()) {
                // release gives up ownership in the same step as the hand-over, so the message is
                // not freed twice. Without a message manager it stays with the unique_ptr and is
                // freed unsent.
                messages->sendMessage(MessagePtr(message.release())); // taken in every case
                // Counts messages handed over; the result of sendMessage is not looked at.
                ++deliveryRequestsSent;
            }
        }
    }
}

} // namespace ql
