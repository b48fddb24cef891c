#pragma once

// One step of the home popup walk (--home-popups): the battle-mode panel filled from table-48 rows, the
// duel as its players see it and the team battle as the second team sees it. Prints the name and the
// description the panel shows, stamped `seconds`.
void runHomeTourBattleMode(double seconds);
