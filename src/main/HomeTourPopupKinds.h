#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk: fields of a question popup filled from the platform's texts by the names
// of data rows (a row the platform knows, one it does not). Prints what showed, stamped `seconds`.
void runHomeTourPopupKinds(ql::HomeMode& home, double seconds);
