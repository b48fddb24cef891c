#pragma once

// One step of the home popup walk: the shell's small platform queries — the screen edges on which system
// gestures wait for the game, user-perceived character counts, the platform error helpers, the credential
// slot of each environment name, the five text slots and the package's version text. Prints what they
// gave, stamped `seconds`.
void runHomeTourSystemQueries(double seconds);
