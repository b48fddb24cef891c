#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk (--home-popups): the map screens — the map info popup of a location, of
// a player's own map and of an event entry, the event info popup of the player's event entry, and the
// home's mode cards of a location and of an own map. Prints what each showed, stamped `seconds`.
void runHomeTourMapScreens(ql::HomeMode& home, double seconds);
