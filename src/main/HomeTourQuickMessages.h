#pragma once

// One step of the home popup walk: each quick message of table 40 chosen for the group with an item value;
// only the plain messages (kind 3) and the items (kind 8) go out (14469). Prints what happened, stamped
// `seconds`.
void runHomeTourQuickMessages(double seconds);
