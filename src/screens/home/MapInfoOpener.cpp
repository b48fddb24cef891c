/*
 * Keeps a single popup maker for the whole program in a function-local static; installing one
 * swaps it, and opening a popup calls whichever is set.
 */
#include "screens/home/MapInfoOpener.h"

#include <utility>

#include "app/TeamRoom.h"
#include "battle_view/view/MapInfoPopup.h"
#include "data/rows/Table15Data.h"

namespace ql {

namespace {

MapInfoPopupMaker& currentMaker() {
    static MapInfoPopupMaker maker;
    return maker;
}

std::unique_ptr<Popup> makeBattleViewMapInfo(const MapInfoRequest& request) {
    const GameData* row = request.row;
    if (row == nullptr && request.settings != nullptr) {
        row = request.settings->row;
    }
    // A row of another type turns null in the cast, so the popup then gets only the entry.
    return createMapInfoPopup(dynamic_cast<const Table15Data*>(row), request.entry, nullptr, nullptr);
}

} // namespace

// Handing back the previous maker lets a caller restore it later.
MapInfoPopupMaker setMapInfoPopupMaker(MapInfoPopupMaker maker) { return std::exchange(currentMaker(), std::move(maker)); }

std::unique_ptr<Popup> makeMapInfoPopup(const MapInfoRequest& request) {
    const MapInfoPopupMaker& maker = currentMaker();
    return maker ? maker(request) : nullptr;
}

void installMapInfoPopupMaker() { setMapInfoPopupMaker(&makeBattleViewMapInfo); }

} // namespace ql
