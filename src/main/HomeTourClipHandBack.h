#pragma once

// One step of the home popup walk (--home-popups): a clip of the home clip file names its file and export,
// is handed back to that file by its export name and comes back on the next request; a list view of
// 100 x 100 over a 100 x 400 column tells its listener where a scroll past the bottom was held. Prints
// both, stamped `seconds`.
void runHomeTourClipHandBack(double seconds);
