/*
 * Gathers the selected entry, its row and the held room's settings into one request and shows the
 * map info popup made from it.
 */
#include "app/TeamRoom.h"
#include "home/HomeModel.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/MapInfoOpener.h"

namespace ql {

bool HomeLayoutScreen::openSelectedEntryMapInfo() {
    const ProfileEntry* entry = selectedEntry();
    const int32_t id = entry != nullptr ? entry->getId() : -1;
    if (id == 12) {
        return false;
    }
    const TeamRoom* room = heldRoom();
    MapInfoRequest request;
    request.row = selectedEntryRow();
    request.entry = entry;
    request.settings = room != nullptr ? room->settings.get() : nullptr;
    // Without an entry the id is -1, so a row or room settings must exist; ids 14, 15, 17 and 18
    // go on with neither.
    if (request.row == nullptr && request.settings == nullptr && id != 14 && id != 15 && id != 17 && id != 18) {
        return false;
    }
    return showMadePopup(makeMapInfoPopup(request), true, true);
}

} // namespace ql
