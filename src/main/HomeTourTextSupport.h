#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk: a question popup of the running home filled through the shared text and
// clip operations (index names in its title and message, the message aligned to its box's bottom, an amount
// coloured by what the player holds, the player's name field, a row placeholder with its fallback clip and
// hit area, the model-text marks), then its clip swapped for the titled popup's, whose mark stops at the
// frame of a marked entry kind. Prints what showed, stamped `seconds`.
void runHomeTourTextSupport(ql::HomeMode& home, double seconds);
