#pragma once

// One step of the home popup walk: the info pages opened on the popup manager, stepped back from the
// first page and forward from the last, the help and tip buttons pressed, then closed. Prints what
// showed, stamped `seconds`.
void runHomeTourInfoPages(double seconds);

// One step of the same walk: how often entering the home reported its screen name to the event tracker.
void runHomeTourScreenReport(double seconds);
