#pragma once

// One step of the home popup walk: the page-stack popup (kind 16) with a text entry page. A text is typed
// and taken, the confirm page is pushed, a different second text shows its notice and keeps the popup
// open, the same text then goes out as the confirmed text-entry request and the popup closes. Prints what
// the player saw and what was sent, stamped `seconds`.
void runHomeTourTextPages(double seconds);
