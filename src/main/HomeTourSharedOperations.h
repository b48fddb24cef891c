#pragma once

// One step of the home popup walk (--home-popups): the small shared operations over the running home's
// data: digit grouping, table 9's threshold texts, typed value list equality and the registry that
// refuses a taken id or name. Prints one line, stamped `seconds`.
void runHomeTourSharedOperations(double seconds);
