#pragma once

// One step of the home popup walk (--home-popups): the small callables of the home's screens over the
// running home. A list popup with three entries takes a removal and a reset, answers its pending flag
// once and its list type; the screen's list popup of type 8 opens. The platform's text table answers a
// named text, a missing one and a missing one with an error. The shell's events 12 and 87 and a resume
// send their notices to the home's screens (a row's check view refreshes with them), 87 opening the list
// popup of type 5. The queue panel's close button closes it. The collection screen's first two tab faces
// show the two-tab selection and play into their selected state; a content switcher finishes one
// content before it shows the next. The choice and link analytics events go out. Prints each result,
// stamped `seconds`.
void runHomeTourScreenHooks(double seconds);
