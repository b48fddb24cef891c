#pragma once

// One step of the home popup walk: the game-player service's screens and reports over a service of its
// own (the device's service is left as it is): the sign-in view waiting and cancelled, a player signed in
// and authenticated, its friends and their pictures, the leaderboard and achievement screens, and an
// achievement report with one that cannot be made. Prints what happened, stamped `seconds`.
void runHomeTourGameCenter(double seconds);
