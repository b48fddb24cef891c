#pragma once

// One step of the home popup walk: the server's keyed number lists (22173) reach the client's dispatcher
// while the player's second confirmation popup (kind 114) is open, which takes them; once the popup is
// closed the next lists find no popup and are dropped. Prints what happened, stamped `seconds`.
void runHomeTourKeyedLists(double seconds);
