#pragma once

// One step of the home popup walk: the account flow's paged popup with a code page and the account page
// the code names. The account page is confirmed (the confirmation goes to the server), then declined (the
// notice page shows), and the popup closes with its code page (the server is told). Prints what happened,
// stamped `seconds`.
void runHomeTourAccountPages(double seconds);
