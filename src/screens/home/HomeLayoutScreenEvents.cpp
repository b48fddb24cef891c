// The home screen's registrations on the home logic's listener lists, and the refreshes they run.
#include "screens/home/HomeLayoutScreen.h"

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "home/HomeContext.h"
#include "home/HomeEventLists.h"
#include "home/PlayerState.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/SlotButton.h"
#include "screens/home/MemberView.h"
#include "screens/home/RoomView.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The top popup that a change of the whole model closes (it shows rows that may be gone).
constexpr int kRowDetailPopupKind = 41;
// The popup told to refresh after the model changed.
constexpr int kModelRefreshPopupKind = 68;

} // namespace

// Removes the earlier registration first, so that registering twice does not run each refresh
// twice. The callbacks capture this screen, so they must be removed before it is destroyed. Lists
// passed in directly come with no lifetime token, which eventsUnowned_ records; their caller has
// to keep them alive until unregisterEvents has run.
void HomeLayoutScreen::registerEvents(HomeEventLists& lists) {
    unregisterEvents();
    eventsUnowned_ = true;
    using L = HomeEventLists;
    // The screen's address is the key under which unregisterEvents finds and removes these
    // callbacks, so every add here has to use it.
    const void* owner = this;
    lists.add(L::kTeamChanged, owner, [this](const HomeEvent&) { refreshTeam(false); });
    lists.add(L::kLinkedItems, owner, [this](const HomeEvent&) { refreshCharacterButtons(); });
    lists.add(L::kSlotRowChosen, owner, [this](const HomeEvent& event) { requestRoomChoice(event.value); });
    lists.add(L::kCharacterState, owner, [this](const HomeEvent&) { refreshCharacterButtons(); });
    lists.add(L::kProgressMarked, owner, [this](const HomeEvent&) { refreshCharacterButtons(); });
    // A replaced model can affect the whole screen, so this one event runs three refreshes, while
    // the narrower events run only the one they concern.
    lists.add(L::kModelReplaced, owner, [this](const HomeEvent&) {
        refreshAllViews();
        refreshCharacterButtons();
        refreshTimedRewardButton();
    });
    lists.add(L::kOffersReplaced, owner, [this](const HomeEvent&) { refreshCharacterButtons(); });
    lists.add(L::kSlotItemChanged, owner,
              [this](const HomeEvent& event) { onCharacterItemChanged(event.row, event.value); });
    lists.add(L::kCombinedList, owner, [this](const HomeEvent&) { refreshTimedRewardButton(); });
    lists.add(L::kProgressFlag, owner, [this](const HomeEvent&) { refreshTimedRewardButton(); });
    lists.add(L::kCombinedEntry, owner, [this](const HomeEvent&) { refreshTimedRewardButton(); });
    lists.add(L::kTierClaimed, owner, [this](const HomeEvent&) { refreshTrackProgress(); });
    lists.add(L::kCostTargets, owner, [this](const HomeEvent&) { refreshTrackProgress(); });
    lists.add(L::kValueChanged, owner, [this](const HomeEvent&) { refreshCharacterCard(); });
    lists.add(L::kCollectionReward, owner, [this](const HomeEvent&) { refreshCharacterCard(); });
    events_ = &lists;
}

// The lifetime token and the cleared flag are set after the inner call, because that call sets
// eventsUnowned_ to true. Without a running home nothing happens and an earlier registration stays
// as it was.
void HomeLayoutScreen::registerEvents() {
    if (HomeMode* home = runningHomeMode()) {
        registerEvents(home->events());
        eventsAlive_ = home->lifetime();
        eventsUnowned_ = false;
    }
}

// After the home is destroyed its token has expired and eventsUnowned_ is false, so the lists are
// not touched and only the pointer is dropped. Clearing events_ also makes a second call do
// nothing.
void HomeLayoutScreen::unregisterEvents() {
    // The lists go with the home; a screen that outlives it has nothing left to remove.
    if (events_ != nullptr && (!eventsAlive_.expired() || eventsUnowned_)) {
        events_->removeOwner(this);
    }
    events_ = nullptr;
}

// Fills the three slot buttons from the selected characters by position. With two characters
// selected the third button gets a null row, and any beyond the third are ignored. kNone is static
// so that the reference still has a vector to refer to when there is no character area.
void HomeLayoutScreen::refreshCharacterButtons() {
    ++hookCalls_[static_cast<size_t>(kCharacterButtonsHook)];
    static const std::vector<const GameData*> kNone;
    const std::vector<const GameData*>& selected = characters_ != nullptr ? characters_->selectedCharacters() : kNone;
    for (int i = 0; i < 3; ++i) {
        MovieClip* slot = findPartChild(homeName(kHomeSlot1 + i));
        const GameData* row = static_cast<size_t>(i) < selected.size() ? selected[static_cast<size_t>(i)] : nullptr;
        refreshSlotButton(findButtonIn(homeName(kHomeSlotButton), slot), row, SlotMarkerMove::kStill);
    }
}

// The remembered slot and the call count change only once a room is known to exist. The send at
// the end needs its ::ql:: prefix: the plain name would find this method again and recurse.
void HomeLayoutScreen::requestRoomChoice(int slot) {
    // Only a room's member tells the room which character the slot now holds.
    const HomeUiContext* context = HomeUiContext::findInstance();
    if (context == nullptr || context->teamRoom == nullptr) {
        return;
    }
    lastRoomChoiceSlot_ = slot;
    ++hookCalls_[static_cast<size_t>(kRoomChoiceHook)];
    // Sends what is pending first, then the room's 14354.
    ::ql::requestRoomChoice(slot);
}

// Brings the room view, the open popups, the screen and the group views in line with a replaced
// model, in that order. The room view is left alone when no room is held.
void HomeLayoutScreen::refreshAllViews() {
    if (roomView_ != nullptr) {
        const HomeUiContext* context = HomeUiContext::findInstance();
        if (context != nullptr && context->teamRoom != nullptr) {
            roomView_->setRoom(*context->teamRoom);
        }
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (const Popup* top = popups->getTopPopup(); top != nullptr && top->getKind() == kRowDetailPopupKind) {
            popups->closePopupOfKind(kRowDetailPopupKind);
        }
        // An open entry browser builds its list again from the new model, where it stands.
        if (auto* browser = queryPopupInterface<EntryBrowserPopup>(popups->findPopupByType(kEntryListKind))) {
            browser->rebuild(false);
        }
    }
    refreshAll();
    // The popup manager and the popup are looked up afresh after refreshAll, so nothing found
    // before it has to still be valid.
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* shown = popups->findPopupByType(kModelRefreshPopupKind)) {
            shown->refresh();
        }
    }
    GroupState::getInstance().refreshViews();
}

// Sets the changed side entry on each place that shows this character. Rows are compared by
// address, and the loop does not stop at the first match. The entry itself is looked up in the
// home context; the event only says which row and which side.
void HomeLayoutScreen::onCharacterItemChanged(const GameData* row, int flag) {
    ++hookCalls_[static_cast<size_t>(kCharacterItemHook)];
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    if (characters_ == nullptr || context == nullptr || row == nullptr) {
        return;
    }
    // Any nonzero flag means side entry 1, so flags 1 and 5 both give slot 1 and only 0 gives slot
    // 0.
    const int slot = flag != 0 ? 1 : 0;
    // The side places show a team's characters only.
    const int places = teamSize() > 1 ? 3 : 1;
    for (int place = 0; place < places; ++place) {
        MemberView* view = characters_->view(place);
        if (view != nullptr && view->characterRow() == row) {
            view->setSideEntry(slot, context->findSelectedForRow(row, slot));
        }
    }
}

// Handles two item kinds, the first going to item row 0 and the second to 1; other kinds return at
// once. All three places are visited whatever the team size, and each view's row is looked up for
// its own character. A view without a character is given a null row.
void HomeLayoutScreen::onItemKindChanged(int32_t kind) {
    if (kind != kItemKindFirst && kind != kItemKindSecond) {
        return;
    }
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (characters_ == nullptr || player == nullptr) {
        return;
    }
    for (int place = 0; place < 3; ++place) {
        if (MemberView* view = characters_->view(place)) {
            const GameData* character = view->characterRow();
            view->setItemRow(kind == kItemKindFirst ? 0 : 1,
                             character != nullptr ? player->findTable23Row(kind, character) : nullptr);
        }
    }
}


} // namespace ql
