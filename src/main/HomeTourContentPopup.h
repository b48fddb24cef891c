#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk: the content popups. A track tier's reward (else the first bundle's first
// entry) in a detail popup whose confirmation claims the tier, and the first bundle in a body popup with
// its reward views. Prints what the popups show and what the confirmation did, stamped `seconds`.
void runHomeTourContentPopup(ql::HomeMode& home, double seconds);
