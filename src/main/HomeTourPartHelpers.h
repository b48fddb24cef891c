#pragma once

// One step of the home popup walk (--home-popups): the small part helpers over the theme track's bottom
// panel of the home's clip file: a handle on the panel, the panel's timeline put to a share of its frames
// and its pips given the time, and the one-line descriptions a notice gets of the panel and of a plain
// holder. Prints one line, stamped `seconds`.
void runHomeTourPartHelpers(double seconds);
