#include "screens/home/StreamCardViews.h"

#include "app/StreamCards.h"
#include "data/GameData.h"
#include "screens/home/PlayerPages.h"
#include "screens/home/RowConfirmPopup.h"
#include "ui/PagedPopup.h"

namespace ql {

void installStreamCardViews() {
    StreamCardViews views;
    // The player page maker makes the profile page in the card's mode.
    views.profilePage = [](const LongId& player, int32_t mode) -> std::unique_ptr<TabPage> {
        const PlayerPageMaker& maker = playerPageMaker();
        return maker ? maker(player, static_cast<int>(mode)) : nullptr;
    };
    views.characterPopup = [](const GameData& row) -> std::unique_ptr<Popup> {
        return RowConfirmPopup::create(row.getGlobalId());
    };
    setStreamCardViews(std::move(views));
}

} // namespace ql
