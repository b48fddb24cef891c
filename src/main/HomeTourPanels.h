#pragma once

// The dialog panels of the home popup walk: the system message panel (a fixed mode, a server offer, a
// second offer of the same mode taking the first one's place), the saved-data dialog, the connection
// dialog, the two text-entry panels and the side banner, each opened on the running home's popup manager,
// driven the way a player would and closed. Prints one line per panel with what it showed and did,
// stamped `seconds`.
void runHomeTourPanels(double seconds);
