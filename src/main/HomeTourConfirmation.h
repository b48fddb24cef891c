#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk: a question popup's confirmation queues one home command on the running
// home and closes the popup. Prints what happened, stamped `seconds`.
void runHomeTourConfirmation(ql::HomeMode& home, double seconds);
