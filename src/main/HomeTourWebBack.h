#pragma once

// One step of the home popup walk: the web-content popup shows two pages of the bundle's web folder, and
// its back button steps back to the first; there, and once the popup has closed, back steps no more.
// Prints what happened, stamped `seconds`.
void runHomeTourWebBack(double seconds);
