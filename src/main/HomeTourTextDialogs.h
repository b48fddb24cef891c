#pragma once

// One step of the home popup walk: the server's word on a typed text (20300) reaching the new-text page
// of a page-stack popup through the session's dispatch, the text dialog in its three modes (10212
// confirmed, 14600 once, the listener) and a stored text sent from its popup's first button (17683).
// Prints what happened, stamped `seconds`.
void runHomeTourTextDialogs(double seconds);
