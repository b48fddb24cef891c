/*
 * Calls the home logic's listener as the game logic would and checks each effect on popups, the
 * floating text and the time stamps. Popups are looked up again by kind after each change, since
 * the listener may replace one by another, and the values to print are copied before the next
 * call. Probe popups of the kinds the listener addresses record what it tells them. At the end the
 * kinds used here are closed.
 */
#include "main/HomeTourHolderReactions.h"

#include <memory>

#include "app/ClientSession.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "main/HomeTourLine.h"
#include "net/MessageManager.h"
#include "ui/CountPopup.h"
#include "ui/PopupManager.h"

namespace {

// A popup of one kind that records what the home's events hand it; it stops matching lists on request.
class ReactionsTourPopup final : public ql::HomeEventPopup {
public:
    explicit ReactionsTourPopup(int kind) : ql::HomeEventPopup(kind) {}
    // The argument is ignored; the answer is whatever the step has set, so the list itself can be
    // null.
    bool takeList(const void*) override { return matches; }
    void updateTimer(int which, int mode) override {
        timerWhich = which;
        timerMode = mode;
    }
    void clearFirstUpdate() override { firstUpdate = false; }
    void resetToFirstTab() override { ++tabResets; }
    bool matches = true;
    // The starting values show an untouched probe: -1 for the timer, and a first update still set
    // until it is cleared.
    int timerWhich = -1;
    int timerMode = 0;
    bool firstUpdate = true;
    int tabResets = 0;
};

// Gives the manager the popup and returns a borrowed pointer, or null when it wasn't shown, so
// callers test it before reading the records.
ReactionsTourPopup* showProbe(ql::PopupManager& popups, int kind) {
    auto probe = std::make_unique<ReactionsTourPopup>(kind);
    ReactionsTourPopup* shown = probe.get();
    return popups.showPopup(std::move(probe)) ? shown : nullptr;
}

const char* openText(const ql::PopupManager& popups, int kind) {
    return popups.findPopupByType(kind) != nullptr ? "open" : "not open";
}

} // namespace

void runHomeTourHolderReactions(ql::HomeMode& home, double seconds) {
    ql::HomeScreenHolder* holder = home.controller();
    ql::PopupManager* popups = ql::getPopupManager();
    if (holder == nullptr || popups == nullptr) {
        printHomeTourLine(seconds, "holder reactions: no home screen");
        return;
    }
    ql::LogicListener& listener = home.getListener();

    // The indexed list popup: reopened where it was, rebuilt, given a value, moved to a new index.
    auto list = std::make_unique<ql::IndexedPopup>(3);
    // The offset of 100 is set so that the reopened popup can be seen to keep the scroll position
    // as well as the index of 3.
    list->scrollTo(100.0f);
    popups->showPopup(std::move(list));
    listener.reopenListPopup();
    // The popup made above may be gone after reopening, so it is found again by kind and never
    // reached through an old pointer.
    const ql::IndexedPopup* reopened = ql::findIndexedPopup();
    // Index and scroll are copied now because the rebuild below may delete this popup. -1 stands
    // for no popup found.
    const int reopenedIndex = reopened != nullptr ? reopened->index() : -1;
    const float reopenedScroll = reopened != nullptr ? reopened->scrollPosition() : -1.0f;
    listener.rebuildListPopup(7);
    listener.forwardToListPopup(9);
    // Found after both calls, so page and value are read from the popup that took them: 7 was
    // asked for as the page and 9 handed on as the value.
    const ql::IndexedPopup* rebuilt = ql::findIndexedPopup();
    printHomeTourLine(seconds, "holder reactions: list popup reopened at index %d, scroll %.0f; rebuilt page %d index %d; value %d",
                      reopenedIndex, static_cast<double>(reopenedScroll), rebuilt != nullptr ? rebuilt->page() : -1,
                      rebuilt != nullptr ? rebuilt->index() : -1, rebuilt != nullptr ? rebuilt->listValue() : -1);
    // The index goes from the list's own to 5; the popup is then read for its index and how often
    // its header was refreshed.
    listener.onIndexChanged(5);
    const ql::IndexedPopup* moved = ql::findIndexedPopup();
    printHomeTourLine(seconds, "holder reactions: new index: list popup at index %d, header refreshed %d time(s), badges refreshed %s",
                      moved != nullptr ? moved->index() : -1, moved != nullptr ? moved->headerRefreshes() : 0,
                      holder->homeScreen != nullptr && holder->homeScreen->badgeRefreshes > 1 ? "yes" : "no");

    // A list no longer matching the kind-100 popup closes it; the timer and track popups hear theirs.
    ReactionsTourPopup* matching = showProbe(*popups, ql::HomeScreenHolder::kListTakingKinds[1]);
    ReactionsTourPopup* timer = showProbe(*popups, ql::HomeScreenHolder::kTimerPopupKind);
    ReactionsTourPopup* track = showProbe(*popups, ql::HomeScreenHolder::kTrackPopupKind);
    if (matching != nullptr) {
        // Makes the probe refuse the next list. It has to be set before onListUpdated, which asks
        // for the answer.
        matching->matches = false;
    }
    // Three separate calls, each aimed at one probe: the list at the unmatched one, then the
    // timer, then the track popup.
    listener.onListUpdated(nullptr);
    listener.updateTimerPopupA();
    listener.resetTrackPopup();
    // Closing counts as closed, as a popup told to close may not be finished yet. A probe that
    // didn't open prints as "still open" or with the starting values.
    printHomeTourLine(seconds, "holder reactions: unmatched list popup %s; timer %d in mode %d, first update %s; track tabs reset %d",
                      matching != nullptr && (matching->isClosing() || matching->isClosed()) ? "closed" : "still open",
                      timer != nullptr ? timer->timerWhich : -1, timer != nullptr ? timer->timerMode : 0,
                      timer != nullptr && !timer->firstUpdate ? "cleared" : "kept", track != nullptr ? track->tabResets : 0);

    // The popups the events open, a row's message and the time stamps.
    ql::MessageManager* manager = home.session() != nullptr ? home.session()->manager() : nullptr;
    // Without a session or manager this is 0, and the check below then reads as not stamped.
    const int64_t stampBefore = manager != nullptr ? manager->homeTimestamps[ql::HomeScreenHolder::kStampA] : 0;
    listener.stampTimeA();
    // Compared with >= because two stamps can fall on the same clock value; the test against 0
    // rules out one that was never set.
    const bool stamped = manager != nullptr && manager->homeTimestamps[ql::HomeScreenHolder::kStampA] >= stampBefore &&
                         manager->homeTimestamps[ql::HomeScreenHolder::kStampA] != 0;
    listener.openValuePopup(42);
    listener.openCountPopup(4);
    listener.onDeliveryEvent();
    const ql::GameData* row = ql::DataTables::getRow(16, 0);
    listener.showRowMessage(row, 12);
    // The floating text is found by its words, so the same row and number, 12, must build it here
    // as in the call above.
    const ql::String message = ql::HomeScreenHolder::rowMessageText(row, 12);
    const ql::FloatingTextSlot* slot = popups->findFloatingTextSlot(message);
    printHomeTourLine(seconds, "holder reactions: value popup %s, count popup %s, delivery popup %s; row message \"%s\" %s; time stamp %s",
                      openText(*popups, ql::HomeScreenHolder::kValuePopupType), openText(*popups, ql::count_popup::kKind),
                      openText(*popups, ql::HomeScreenHolder::kDeliveryPopupKind), message.c_str(),
                      slot != nullptr ? "shown" : "not shown", stamped ? "set" : "not set");
    // Only what this step opened closes: popups of the walk's later steps stay.
    for (int kind : {ql::IndexedPopup::kKind, ql::HomeScreenHolder::kListTakingKinds[1], ql::HomeScreenHolder::kTimerPopupKind,
                     ql::HomeScreenHolder::kTrackPopupKind, ql::HomeScreenHolder::kValuePopupType, ql::count_popup::kKind,
                     ql::HomeScreenHolder::kDeliveryPopupKind}) {
        // Closes up to four popups of a kind and stops at the first call that finds none; the
        // bound keeps the loop finite if a popup stays listed while closing.
        for (int i = 0; i < 4 && popups->closePopupOfKind(kind); ++i) {
        }
    }
}
