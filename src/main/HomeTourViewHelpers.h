#pragma once

// One step of the home popup walk (--home-popups): the small view helpers the screens use, run on the
// home's own data: the field of view of the model viewport's camera, the rotated tile slots of the first
// loaded data file (plain and mirrored), the rows a list of the home's data files shows from a first row,
// an owned list of those rows reset, and a label centred over the account prompt's panel. Prints one
// line, stamped `seconds`.
void runHomeTourViewHelpers(double seconds);
