/*
 * Connects screens and popups to the home: it passes notices to the home's progress record, opens
 * a list popup on a shell event, and builds and sends client events. State between calls lives in
 * what the caller passes in, such as owner.listOpened, which one shell event sets and the next one
 * consumes. Both event builders send through screenHooksSend, so a caller can put its own sender
 * in place of ClientEvent::send.
 */
#include "app/ScreenHooks.h"

#include <utility>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ListPopup.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/ProgressRecord.h"
#include "net/ClientEvent.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The sender gets a reference to the owning pointer and may take the event over, so the callers
// here do not touch it afterwards.
bool screenHooksSend(std::unique_ptr<ClientEvent>& event, const ScreenEventSender& send) {
    return send ? send(event) : ClientEvent::send(event);
}

// The first three refresh notices of the shell's events (and the two of a resume).
void screenHooksRefreshNotices(HomeProgressRecord& record, bool offers) {
    record.notify(ProgressChange::kChanged);
    record.notify(ProgressChange::kCachedRowCount, 0, 1);
    if (offers) {
        record.notify(ProgressChange::kOffersReplaced);
    }
}

void screenHooksOfferStateNotice(HomeProgressRecord& record) { record.notify(ProgressChange::kOfferState, 0); }

} // namespace

// The result is that of the alert request and says nothing about the popup, which is closed first
// in either case.
bool closeAndReport(Panel& popup) {
    popup.close();
    return requestSystemAlert(kClosedReportAlertKind, kClosedReportAlertIndex, false);
}

void refreshTopAndHome(Panel& popup, HomeMode* home) {
    popup.refresh();
    if (home != nullptr) {
        home->refreshHomeScreen(1, nullptr);
    }
}

// The callables may outlive the home, so they capture only a weak lifetime token and no reference
// to the home. Once the token has expired they answer false or null, and they do not keep the home
// alive themselves.
HomeServiceCallables makeHomeServiceCallables(const HomeMode& home) {
    std::weak_ptr<const void> alive = home.lifetime();
    HomeServiceCallables callables;
    callables.alert = [alive](int32_t kind, int32_t index) {
        return !alive.expired() && requestSystemAlert(kind, index, false);
    };
    callables.flyingItem = [alive](int32_t kind, DisplayObject* source) -> FlyingItem* {
        // Looked up at the time of the call, so the callable does not hold on to a popup manager
        // that may since have gone.
        PopupManager* popups = PopupManager::findInstance();
        if (alive.expired() || popups == nullptr || source == nullptr) {
            return nullptr;
        }
        return popups->addFlyingItem(source, kind, 0);
    };
    return callables;
}

bool onHomeShellEvent(HomeMode& home, HomeShellEventState& owner, int event) {
    HomeProgressRecord& record = home.progressRecord();
    screenHooksRefreshNotices(record, true);
    // The first event after an opened list reports the offer state once, whatever its kind;
    // clearing the flag keeps later events from repeating it.
    if (owner.listOpened) {
        owner.listOpened = false;
        screenHooksOfferStateNotice(record);
    }
    if (event == kShellEventOffers) {
        screenHooksOfferStateNotice(record);
        return false;
    }
    if (event != kShellEventList) {
        return false;
    }
    const HomeContext* context = home.context();
    PopupManager* popups = PopupManager::findInstance();
    // Either configuration bit is enough to keep the list from opening, as is a missing context or
    // popup manager.
    if (context == nullptr || popups == nullptr || context->isConfigValueBitSet(kShellListBlockBitA) ||
        context->isConfigValueBitSet(kShellListBlockBitB)) {
        return false;
    }
    if (!popups->showPopup(makeListPopup(kShellListType, String()))) {
        return false;
    }
    // Set only after the popup was really shown, so a failed attempt causes no extra notice on the
    // next event.
    owner.listOpened = true;
    return true;
}

void resumeAndRefresh(HomeMode& home) { screenHooksRefreshNotices(home.progressRecord(), false); }

bool reportChoiceEvent(int32_t type, TextField* hint, bool& choicePending, const std::function<void()>& refreshSubmit,
                       const ScreenEventSender& send) {
    if (hint != nullptr) {
        // Any type other than 1 or 2 gets the third text, while the event below still carries the
        // type as given.
        const char* key = type == 1 ? kChoiceTextFirst : type == 2 ? kChoiceTextSecond : kChoiceTextOther;
        hint->setText(localized(String(key)));
    }
    auto event = std::make_unique<ClientEvent>(String(kChoiceEventName));
    event->setParam(String("screen"), String("name_entry"));
    event->setParam(String("source"), String("choice"));
    event->setInt(String("type"), type);
    const bool sent = screenHooksSend(event, send);
    // Cleared before the callback runs, so that refreshSubmit sees the choice as settled. This
    // happens even when sending failed; only the return value tells the caller.
    choicePending = false;
    if (refreshSubmit) {
        refreshSubmit();
    }
    return sent;
}

int32_t readRowColumn(const GameData* row) {
    if (row == nullptr) {
        return 0;
    }
    const String column(kLinkValueColumn);
    // The column is looked for first, so a row whose table lacks it reads as 0, the same as a null
    // row.
    return row->findColumn(column) >= 0 ? row->getIntByColumnName(column) : 0;
}

bool sendLinkEvent(const GameData* row, const String& detail, const ScreenEventSender& send) {
    auto event = std::make_unique<ClientEvent>(String(kLinkEventName));
    event->setParam(String("screen"), String("row_link"));
    event->setParam(String("source"), String("button"));
    // A null row does not stop the event; it goes out with the value 0.
    event->setInt(String("value"), readRowColumn(row));
    event->setParam(String("detail"), detail);
    return screenHooksSend(event, send);
}

// The pointer is borrowed from the home running at the time of the call, so ask again instead of
// storing it across a change of home.
const HomeLogic* getModelAccessor() {
    HomeMode* home = runningHomeMode();
    return home != nullptr ? &home->logic() : nullptr;
}

} // namespace ql
