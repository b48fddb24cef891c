/*
 * Opens a recording popup over the running home, fires the holder's event lists and prints what
 * reached the popup, the popup manager and the resource counter. The popup is handed to the
 * manager, and a plain pointer to it is kept for reading its records and anchoring the item
 * bubbles, so it is closed only after those. The gains part depends on order: count begun, gains
 * fired, count reset, one more gain. What was opened is removed before the entry contents are
 * tried on their own.
 */
#include "main/HomeTourHolderEvents.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/GroupInvitation.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/ResourceCounter.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace {

// A popup of the broadcast kind 113 that records what the home's events hand it.
class HolderEventsTourPopup final : public ql::Popup, public ql::IPopupEventReceiver {
public:
    HolderEventsTourPopup() : ql::Popup(113) {}
    // The popup is its own receiver; the home's broadcasts reach the recording overrides through
    // this.
    ql::IPopupEventReceiver* eventReceiver() override { return this; }
    void onEventValue(uint8_t value) override { values.push_back(value); }
    void onEventNotice() override { ++notices; }
    void onEventPair(int32_t a, int32_t b) override {
        pairA = a;
        pairB = b;
        ++pairs;
    }
    // Every value is kept, though the printed line uses only the last; an empty list prints as -1.
    std::vector<int> values;
    int notices = 0;
    int pairs = 0;
    int32_t pairA = 0;
    int32_t pairB = 0;
};

// Sums the pending amounts of one kind, not the number of flying items: two items with 3 and 4
// pending give 7.
int holderEventsTourFlying(const ql::PopupManager& popups, int kind) {
    int amount = 0;
    for (int i = 0; i < popups.flyingItemCount(); ++i) {
        if (popups.flyingItemAt(i)->getKind() == kind) {
            amount += popups.flyingItemAt(i)->pendingCount();
        }
    }
    return amount;
}

// The entry contents over the home's first type-54 entry (a new one when the home holds none) and over an
// entry of another type.
template <class Line> void holderEventsTourEntryContents(const ql::HomeMode& home, const Line& line) {
    // The first match wins and stays owned by the home's context; the pointer is only borrowed for
    // this call.
    const ql::HomeEntry* listed = nullptr;
    if (const ql::HomeContext* context = home.context()) {
        for (const std::unique_ptr<ql::HomeEntry>& entry : context->getEntries()) {
            if (entry != nullptr && entry->getType() == ql::EntryActionContent::kOwnedEntryType) {
                listed = entry.get();
                break;
            }
        }
    }
    // Both entries are made even when the home lists one. They are declared before the content, so
    // they are destroyed after it and outlive any use it makes of them.
    const std::unique_ptr<ql::HomeEntry> made = ql::createHomeEntry(ql::EntryActionContent::kOwnedEntryType);
    const std::unique_ptr<ql::HomeEntry> other = ql::createHomeEntry(ql::EntryActionContent::kOwnedEntryType + 1);
    const std::unique_ptr<ql::EntryActionContent> content = ql::createEntryActionContent(listed != nullptr ? listed : made.get());
    // Read before markHandled, so the line reports the state the content had while still
    // unhandled.
    const bool actionable = content != nullptr && content->isActionable();
    if (content != nullptr) {
        content->markHandled();
    }
    line("entry content: type 54 %s, %s, %s; type 55 %s", content != nullptr ? "owned" : "none",
         actionable ? "actionable" : "not actionable", content != nullptr && content->handled ? "handled" : "not handled",
         ql::createEntryActionContent(other.get()) != nullptr ? "owned" : "none");
}

} // namespace

void runHomeTourHolderEvents(double seconds) {
    // A generic lambda, so the entry contents helper can take it as a template argument and print
    // with the same stamp. The flush gets each line out before the next step runs.
    auto line = [seconds](const char* format, auto... values) {
        std::printf("[%7.3f] home popups: ", seconds);
        std::printf(format, values...);
        std::printf("\n");
        std::fflush(stdout);
    };
    // The home is looked up here rather than passed in, so the step can be called with none
    // running; the null then carries through to the holder.
    ql::HomeMode* home = ql::runningHomeMode();
    ql::HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    ql::PopupManager* popups = ql::getPopupManager();
    if (holder == nullptr || popups == nullptr) {
        line("holder events: no home screen");
        return;
    }
    auto owned = std::make_unique<HolderEventsTourPopup>();
    // Taken before the move, which empties the unique_ptr. It is valid only as long as the manager
    // keeps the popup.
    HolderEventsTourPopup* probe = owned.get();
    if (!popups->showPopup(std::move(owned), true)) {
        line("holder events: the kind-113 popup did not open");
        return;
    }
    // The value arrives as uint8_t, so true is recorded as 1. The events after it feed the notice
    // count and the pair.
    holder->list4.fire(true);
    holder->list9.fire();
    holder->list17.fire();
    holder->playSoundForPopups(2, 3);
    holder->list18.fire();
    // Checked before the status event, so the event popup is credited to the lists fired above.
    const bool eventPopup = popups->findPopupByType(ql::HomeScreenHolder::kEventPopupKind) != nullptr;
    holder->list2.fire(4);
    // The slot is found by its text, so the lookup must use the same localized string the holder
    // shows, not the key.
    const ql::String statusText = ql::localized(ql::String(ql::HomeScreenHolder::kStatusText));
    const ql::FloatingTextSlot* slot = popups->findFloatingTextSlot(statusText);
    // A slot alone isn't enough: its clip must exist and carry the text as well.
    const bool status = slot != nullptr && slot->clip != nullptr && slot->clip->getText() == statusText;
    line("holder events: kind 113 heard value %d, %d notice(s), pair (%d, %d); event popup %s; status text %s",
         probe->values.empty() ? -1 : probe->values.back(), probe->notices, probe->pairA, probe->pairB,
         eventPopup ? "open" : "not open", status ? "shown" : "not shown");

    // A count runs: the gains wait for it; after the reset a gain flies at once.
    holder->resourceCounter.begin();
    // Items may already be flying from earlier steps, so the later figures are differences from
    // this one.
    const int flyingBefore = holderEventsTourFlying(*popups, ql::kResourceGainKind);
    holder->list32.fire(10, true);
    holder->list32.fire(5, true);
    // A copy, because the reset below changes the live counter. It keeps what the gains of 10 and
    // 5, 15 together, left in it.
    const ql::ResourceCounter counted = holder->resourceCounter;
    const int whileCounting = holderEventsTourFlying(*popups, ql::kResourceGainKind) - flyingBefore;
    // Ends the count; the gain of 4 after it is the one expected to fly at once, and the counter's
    // total is read again to see whether it was added there.
    holder->list25.fire();
    holder->list32.fire(4, true);
    line("holder events: gains deferred to %d (start count %s), %d flying while counting; after the reset %d "
         "flying, counter total %d",
         counted.total, counted.startCount >= 0 ? "read" : "not read", whileCounting,
         holderEventsTourFlying(*popups, ql::kResourceGainKind) - flyingBefore, holder->resourceCounter.total);
    // An item's bubble over the kind-113 popup, then one for another amount in its place.
    const ql::GameData* item = ql::DataTables::getRow(16, 0);
    const auto* first = dynamic_cast<const ql::AnchoredNotice*>(ql::showItemInfoBubble(probe, item, 1, 3));
    // Read now: the second bubble deletes the first.
    const ql::String firstText = first != nullptr ? first->textField()->getText() : ql::String("none");
    // From here the first pointer must not be used; only the saved text and the second bubble are.
    const auto* second = dynamic_cast<const ql::AnchoredNotice*>(ql::showItemInfoBubble(probe, item, 2, 1));
    line("item bubble: \"%s\" then \"%s\", the second in place of the first: %s", firstText.c_str(),
         second != nullptr ? second->textField()->getText().c_str() : "none",
         second != nullptr && popups->getTransientPopup() == second ? "yes" : "no");
    popups->refreshTopPopup(); // the bubble goes before its anchor
    // Takes off all flying items of this kind, including those that were there before the step
    // began.
    popups->removeFlyingItems(ql::kResourceGainKind);
    popups->closePopupOfKind(ql::HomeScreenHolder::kEventPopupKind);
    probe->close();
    // Runs last and needs nothing from the popup, which has been told to close by now.
    holderEventsTourEntryContents(*home, line);
}
