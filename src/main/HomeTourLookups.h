#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk (--home-popups): the small services the home's screens ask, shown
// over the running home: the rating a battle would give the first character's score against a stronger
// and a weaker opponent (from the stored table when the data set brought it). Prints one line per
// service, stamped `seconds`.
void runHomeTourLookups(const ql::HomeMode& home, double seconds);
