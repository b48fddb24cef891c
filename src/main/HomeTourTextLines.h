#pragma once

// One step of the home popup walk: an entry over a wrapped field of the walk's font holds a text of
// several lines (a line break and a wrap); the up and down keys, as the window hands them to the entry
// whose keyboard is up, move its caret by the field's lines, and shift-down selects. Prints the caret
// after each key and the selection, stamped `seconds`.
void runHomeTourTextLines(double seconds);
