// The entry list the home screen opens after the player claimed a track reward that names an entry kind.
#include "screens/home/HomeLayoutScreen.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeButtonRules.h"

namespace ql {

namespace {

// The list opens in the entry selector's mode.
constexpr int kRewardListMode = -1;

} // namespace

// The list depends on the player's place in the team room: no room, a member who does not lead, or
// a leader who is not ready. A leader who is ready gets no list, so the result is false.
bool HomeLayoutScreen::openEntryListForReward(int32_t pulseKind) {
    const HomeMode* home = runningHomeMode();
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    const ProfileEntry* entry = selectedEntry();
    std::unique_ptr<EntryBrowserPopup> list;
    if (room == nullptr) {
        list = EntryBrowserPopup::create(nullptr, entry, nullptr, 2, false, false, kRewardListMode);
        list->requestPulse(pulseKind);
    } else {
        const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
        // Without a running home mode or an own member record the player is treated like a member
        // who does not lead.
        if (own == nullptr || !own->isLeader) {
            list = EntryBrowserPopup::create(nullptr, entry, room->settings.get(), 2, true, false, kRewardListMode);
        } else if (!own->isReady) {
            // Without a selected entry the room's mode row is passed instead, and the fourth
            // argument is 1 rather than 2.
            list = EntryBrowserPopup::create(entry == nullptr ? room->modeRow : nullptr, entry, room->settings.get(),
                                             entry != nullptr ? 2 : 1, true, true, kRewardListMode);
        }
    }
    if (list == nullptr) {
        return false;
    }
    if (!showMadePopup(std::move(list), false, false)) {
        return false;
    }
    // Reset only once the popup is up, so a failed opening leaves the fade as it was.
    fade_ = 0.0f;
    return true;
}

} // namespace ql
