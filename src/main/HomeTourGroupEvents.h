#pragma once

// One step of the home popup walk: group results (24333) through the client's dispatcher: code 114 opens
// the group event popup (kind 50), a second 114 opens no other, code 113 shows its notice and closes it.
// Prints what happened, stamped `seconds`.
void runHomeTourGroupEvents(double seconds);
