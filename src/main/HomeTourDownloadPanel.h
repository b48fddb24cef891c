#pragma once

// One step of the home popup walk: a download panel on the stage borrows the download pages' shared view,
// shows a bundle page in it, takes the page's share command and hands an outside link to the game; the
// first page it shows is reported to the server with its loading time. Prints what happened, stamped
// `seconds`.
void runHomeTourDownloadPanel(double seconds);
