#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk (--home-popups): the details panel of the first table-15 entry (its
// texts, the entry's clip by its fallback chain and its game mode's clip, the home screen updated when it
// is filled), then the panel's clip shown for the entry, for a map row alone and in the alternate mode.
// Prints what showed, stamped `seconds`.
void runHomeTourEntryDetails(ql::HomeMode& home, double seconds);
