#pragma once

// One step of the home popup walk: the group's values per row of data table 64 (22196) reach the client's
// dispatcher while the values popup (kind 135) is open, which shows one line per row; a list that comes
// while the popup is closed leaves the shown lines alone. Prints what happened, stamped `seconds`.
void runHomeTourRowValues(double seconds);
