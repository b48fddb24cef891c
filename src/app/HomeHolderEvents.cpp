// The home screen holder's handlers in its listener's lists: what each list's event does on the home
// screen and its popups (see the table in HomeScreenHolder.h).

#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/ScreenPopupMaker.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "app/HomeEventPopups.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "net/FieldTable.h"
#include "app/ListPopup.h"
#include "app/ModelPopupLinks.h"
#include "app/SoundManager.h"
#include "app/TeamDraftPopup.h"
#include "core/Time.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "core/LocalizedText.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The popups the home's events reach.
constexpr int kHolderEventsCloseKind = 48;
// This kind is closed after an event only while its state reads 5; in any other state it stays
// open.
constexpr int kHolderEventsStateKind = 24;
constexpr int32_t kHolderEventsClosingState = 5;
constexpr int kHolderEventsRowPopupKinds[2] = {25, 75};

// Every open popup of the broadcast kinds that takes the home's events (answers its receiver) gets the
// call; the number reached.
int holderEventsBroadcast(const std::function<void(IPopupEventReceiver&)>& call) {
    // Without a popup manager nothing is called and the result is 0, so callers can add the result
    // to their counters unconditionally.
    const PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return 0;
    }
    int reached = 0;
    popups->callForPopupTypes([&](Popup& popup) {
        // A popup that answers no receiver is passed over and not counted: of three popups
        // visited, two with a receiver give 2.
        if (IPopupEventReceiver* receiver = popup.eventReceiver()) {
            call(*receiver);
            ++reached;
        }
    });
    return reached;
}

// Null when the home has no session, so a null manager is an ordinary value for whoever takes the
// result.
MessageManager* holderEventsManager(const HomeMode& home) {
    return home.session() != nullptr ? home.session()->manager() : nullptr;
}

} // namespace

// Ties each list to its reaction, with this holder as the owner. Most lists only trigger a panel
// refresh through onScreenList; the others carry a value, a selection, a record or a popup request
// and get their own handler.
void HomeScreenHolder::subscribeScreenLists() {
    auto panels = [this](int list) {
        // The generic parameter pack lets lists with different argument types share one handler
        // that drops the arguments. The list number is captured by value, because the parameter is
        // gone once this factory returns.
        return [this, list](auto&&...) { onScreenList(list); };
    };
    list4.add(this, [this](bool value) { notifyPopupKindsOfValue(value ? 1 : 0); });
    list5.add(this, panels(5));
    list7.add(this, panels(7));
    list6.add(this, panels(6));
    list10.add(this, panels(10));
    list11.add(this, panels(11));
    list13.add(this, panels(13));
    // The row travels as an untyped pointer and is cast back here. The cast holds only if the
    // sender passed a GameData pointer; list14 below has the same rule for ItemListEvent.
    list12.add(this, [this](const void* row, int32_t slot) { onEntrySelected(static_cast<const GameData*>(row), slot); });
    list8.add(this, panels(8));
    list14.add(this, [this](const void* record) { applyItemListEvent(static_cast<const ItemListEvent*>(record)); });
    list15.add(this, panels(15));
    list16.add(this, panels(16));
    // The manager is looked up anew each time this event fires, so a session change between two
    // events is noticed.
    list17.add(this, [this] { handleTimedEvent(holderEventsManager(home_)); });
    list18.add(this, [this] { openEventPopup(); });
    list19.add(this, panels(19));
    list21.add(this, panels(21));
    list22.add(this, panels(22));
    list23.add(this, panels(23));
    list26.add(this, panels(26));
    list27.add(this, panels(27));
}

// The counter and the last list number are updated even when there is no home screen to refresh.
void HomeScreenHolder::onScreenList(int list) {
    ++eventCounts.screenLists;
    lastScreenList = list;
    if (homeScreen != nullptr) {
        homeScreen->refreshPanels();
    }
}

// The old handlers are removed first, so calling this twice still leaves one handler per list
// instead of running each reaction twice. The removal also ends a watch set by watchPopupPairs,
// which is not added again here.
void HomeScreenHolder::registerEventHandlers() {
    removeEventHandlers();
    // The manager is looked up once, at registration, and that result is given to
    // stampActivityTime. Register again if the session's manager changes.
    list1.add(this, stampActivityTime(holderEventsManager(home_)));
    list9.add(this, [this] { refreshPopupsAfterEvent(); });
    list31.add(this, [this](int32_t a, const void* object, int32_t b) { updateRowPopups(a, object, b); });
    list25.add(this, [this] { resourceCounter.reset(); });
    list28.add(this, [this] { refreshHomeScreenA(); });
    list2.add(this, [this](int32_t type) { handleStatusEvent(type); });
    list32.add(this, [this](int32_t amount, bool flag) { resourceCounter.add(amount, flag, home_.player()); });
}

// Returns true only when a selected entry was found. The list popup is refreshed before that is
// known, so it also shows anew when the selection turns out to be missing.
bool HomeScreenHolder::onEntrySelected(const GameData* row, int32_t slot) {
    if (IHomeEventPopup* list = findHomeEventPopup(PopupManager::kListPopupKind)) {
        list->refreshLists();
    }
    const HomeContext* context = home_.context();
    // A missing home context counts as no selection and ends in the same message and the same
    // false.
    const GameData* entry = context != nullptr ? context->findSelectedForRow(row, slot) : nullptr;
    PopupManager* popups = PopupManager::findInstance();
    if (entry == nullptr) {
        if (popups != nullptr) {
            popups->showLocalizedMessage(String(kEntryNotSelectedText));
        }
        return false;
    }
    if (popups != nullptr) {
        // The loadout popup of the row's character, with the selected gear in its slot and no hints.
        popups->showPopup(LoadoutPopup::forSelection(home_, row, entry, slot, false), true, false, true);
    }
    // The room's members hear of the choice.
    HomeUiContext& ui = HomeUiContext::getInstance();
    // The request does not depend on the popup: without a popup manager the room still hears of
    // the choice. A null row is sent as id 0, while the entry is known to be set by now.
    if (ui.teamRoom != nullptr) {
        const int32_t rowId = row != nullptr ? row->getGlobalId() : 0;
        const int32_t entryId = entry->getGlobalId();
        // The ids are copied into the lambda, so it does not rely on the row or the entry when the
        // fields are filled.
        ui.sendRoomRequest(kEntrySelectedMessage, [rowId, entryId, slot](FieldRecord& fields) {
            fields.setNumber("rowA", rowId);
            fields.setNumber("rowB", entryId);
            fields.setNumber("valueA", slot);
        });
    }
    return true;
}

// Covers the seven lists of registerEventHandlers and also list30, which watchPopupPairs fills. A
// list added to registerEventHandlers must be added here too, or repeated registration would stack
// its handlers.
void HomeScreenHolder::removeEventHandlers() {
    // These four share the listener type without arguments and fit in one loop; the lists below
    // have other types and are handled singly.
    for (ListenerList<>* list : {&list1, &list9, &list25, &list28}) {
        list->removeOwner(this);
    }
    list2.removeOwner(this);
    list30.removeOwner(this);
    list31.removeOwner(this);
    list32.removeOwner(this);
}

int HomeScreenHolder::notifyPopupKindsOfValue(uint8_t value) {
    const int reached = holderEventsBroadcast([value](IPopupEventReceiver& receiver) { receiver.onEventValue(value); });
    eventCounts.values += reached;
    return reached;
}

void HomeScreenHolder::refreshPopupsAfterEvent() {
    ++eventCounts.afterEvents;
    // The notice goes out before the state is read below, so a popup that reaches state 5 while
    // handling it is closed by the same event.
    holderEventsBroadcast([](IPopupEventReceiver& receiver) { receiver.onEventNotice(); });
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    popups->closePopupOfKind(kHolderEventsCloseKind);
    const Popup* statePopup = popups->findPopupByType(kHolderEventsStateKind);
    if (const IPopupStateHolder* stateful = statePopup != nullptr ? statePopup->stateHolder() : nullptr;
        stateful != nullptr && stateful->popupState() == kHolderEventsClosingState) {
        popups->closePopupOfKind(kHolderEventsStateKind);
    }
}

// The stamp is written before the popups are told, so a receiver that reads it sees the time of
// this event and not of the previous one.
void HomeScreenHolder::handleTimedEvent(MessageManager* manager) {
    ++eventCounts.timedEvents;
    if (manager != nullptr) {
        manager->lastEventTicks = getTimeTicks();
    }
    holderEventsBroadcast([](IPopupEventReceiver& receiver) { receiver.onEventNotice(); });
    if (const PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* detail = popups->findOpenPopupType27()) {
            // A zero time step runs the popup's update at once without moving its time on.
            detail->update(0.0f);
        }
    }
}

bool HomeScreenHolder::openEventPopup() {
    PopupManager* popups = PopupManager::findInstance();
    // The counter rises only for a popup that was really shown; a missing manager or a refused
    // popup gives false.
    if (popups == nullptr ||
        !popups->showPopup(createTextPopup(kEventPopupKind, localized(String("TID_EVENT_OFFER"))), false, false, false)) {
        return false;
    }
    ++eventCounts.eventPopups;
    return true;
}

// The event's arguments are ignored: it serves as a trigger, and each of the two kinds is
// refreshed if found. The result is therefore 0, 1 or 2.
int HomeScreenHolder::updateRowPopups(int32_t /*a*/, const void* /*object*/, int32_t /*b*/) {
    const PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return 0;
    }
    int updated = 0;
    for (int kind : kHolderEventsRowPopupKinds) {
        if (Popup* popup = popups->findPopupByType(kind)) {
            popup->refresh();
            ++updated;
        }
    }
    eventCounts.rowPopupUpdates += updated;
    return updated;
}

// The record is only checked for being complete; its values are not handed to the popups. The row
// popup is refreshed whenever it is found, the list popup only if it asks for item list refreshes.
int HomeScreenHolder::applyItemListEvent(const ItemListEvent* event) {
    const PopupManager* popups = PopupManager::findInstance();
    if (event == nullptr || event->values == nullptr || popups == nullptr) {
        return 0;
    }
    int refreshed = 0;
    if (Popup* rows = popups->findPopupByType(kRowRewardPopupKind)) {
        rows->refresh();
        ++refreshed;
    }
    if (Popup* list = popups->findPopupByType(ListPopup::kKind); list != nullptr && list->refreshesOnItemList()) {
        list->refresh();
        ++refreshed;
    }
    eventCounts.itemListRefreshes += refreshed;
    return refreshed;
}

// Type 4 shows a text and type 1 resumes the parked task; other types, and type 1 with nothing
// parked, do nothing.
void HomeScreenHolder::handleStatusEvent(int32_t type) {
    if (type == 4) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localized(String(kStatusText)));
            ++eventCounts.statusTexts;
        }
    } else if (type == 1 && waitingTask) {
        // Taken out first: the task may park a new one.
        std::function<void()> task = std::move(waitingTask);
        // A moved-from std::function may still hold something, so it is emptied explicitly. Doing
        // this after the call would erase a task parked during it.
        waitingTask = nullptr;
        task();
        ++eventCounts.tasksResumed;
    }
}

// The sound is requested before the broadcast and whether or not a popup is reached; only the
// absence of table 4 skips it.
int HomeScreenHolder::forwardToPopups(int32_t a, int32_t b) {
    if (DataTable* sounds = DataTables::getTable(4)) {
        SoundManager::instance().playSound(sounds->findByNameSilent(String(kForwardSound)), -1, -1, 1.0f, 0.0f, 1.0f);
    }
    const int reached = holderEventsBroadcast([a, b](IPopupEventReceiver& receiver) { receiver.onEventPair(a, b); });
    eventCounts.forwards += reached;
    return reached;
}

// One pair is watched at a time: a second call replaces the first. After (1, 2) and then (3, 4),
// an event hands out only 3 and 4.
void HomeScreenHolder::watchPopupPairs(int32_t a, int32_t b) {
    list30.removeOwner(this);
    list30.add(this, [this, a, b](const void* object) {
        // Only an open popup is reached: the object is looked up, never taken on trust.
        const PopupManager* popups = PopupManager::findInstance();
        for (int i = 0; popups != nullptr && object != nullptr && i < popups->getPopupCount(); ++i) {
            Popup* popup = popups->getPopupAt(i);
            // Only addresses are compared, so a pointer to a popup already gone is harmless here.
            // The sender must pass the address of the Popup object itself, since another base of
            // the same object may have a different address.
            if (static_cast<const void*>(popup) == object) {
                if (IPopupEventReceiver* receiver = popup->eventReceiver()) {
                    receiver->onEventPair(a, b);
                    ++eventCounts.pairsHanded;
                }
                // The search ends at the match even if that popup has no receiver; in that case
                // nothing is counted.
                return;
            }
        }
    });
}

} // namespace ql
