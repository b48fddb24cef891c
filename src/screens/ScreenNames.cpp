/*
 * Gathers the name tables of the separate screens into one fixed list and looks a table up in it
 * by its key. Both functions hand out pointers to the tables themselves, not copies.
 */
#include "screens/ScreenNames.h"

#include <cstring>

#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/EntryPopup.h"
#include "screens/home/ProposalPopup.h"
#include "screens/home/RoomSettingsPopup.h"
#include "screens/home/RowConfirmPopup.h"
#include "screens/home/RandomPickPopup.h"
#include "screens/home/EntryButton.h"
#include "screens/home/RoomViewNames.h"
#include "screens/home/SoloPanel.h"

namespace ql {

std::span<const ScreenLayoutNames* const> screenLayouts() {
    // Built on the first call and kept for the process, so the returned span stays valid. A new
    // screen is found only once its table is added here.
    static const ScreenLayoutNames* const layouts[] = {&homeLayoutNames(), &roomViewNames(), &roomPopupNames(),
                                                         &randomPickNames(), &entryBrowserNames(),
                                                         &soloPanelNames(), &entryButtonNames(), &entryPopupNames(),
                                                         &proposalPopupNames(), &roomSettingsPopupNames(),
                                                         &rowConfirmPopupNames()};
    return layouts;
}

const ScreenLayoutNames* findScreenLayout(const char* screen) {
    for (const ScreenLayoutNames* layout : screenLayouts()) {
        // A null key matches nothing and must not reach strcmp. Each table needs a non-null key of
        // its own, as the first match wins.
        if (screen != nullptr && std::strcmp(layout->screen, screen) == 0) {
            return layout;
        }
    }
    return nullptr;
}

} // namespace ql
