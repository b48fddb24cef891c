#pragma once

#include <functional>
#include <memory>

#include "ui/Popup.h"

// The map information popup (kind 41) as the home's buttons open it: for what an entry stands for (a row,
// an entry, room settings). The popup is the battle view's, built from those three by the maker the client
// installs (installMapInfoPopupMaker); a test installs its own. Main thread only.

namespace ql {

class GameData;
class ProfileEntry;
struct RoomSettings;

struct MapInfoRequest {
    const GameData* row = nullptr;
    const ProfileEntry* entry = nullptr;
    const RoomSettings* settings = nullptr;
};

using MapInfoPopupMaker = std::function<std::unique_ptr<Popup>(const MapInfoRequest&)>;
// Replaces the maker (an empty one: none) and answers the one it replaced.
MapInfoPopupMaker setMapInfoPopupMaker(MapInfoPopupMaker maker);
// The popup for the request; null without a maker or when the maker makes none.
std::unique_ptr<Popup> makeMapInfoPopup(const MapInfoRequest& request);
// The game's maker: the battle view's map information popup for the row (a location), the entry and the
// settings' row when there is no other.
void installMapInfoPopupMaker();

} // namespace ql
