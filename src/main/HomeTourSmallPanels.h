#pragma once

// One step of the home popup walk (--home-popups): the small panels and entry popups no screen of the
// client opens yet (the name panel, the guide, the full-screen entry, the code entry in
// both modes and the id entry), each opened on the running home's popup manager, driven the way a player
// would and closed. Prints one line per popup with what it showed and handed on, stamped `seconds`.
void runHomeTourSmallPanels(double seconds);
