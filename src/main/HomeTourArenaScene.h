#pragma once

// One step of the home popup walk (--home-popups): a small arena's scenery hung in a world view by tile
// (a gate with its marker and flag part on the ground, a hidden stand-in below it), the world's per-tile
// table made again from the placed models, and two wall pieces with a pool merged once the map is built.
// Prints what the world view recorded, stamped `seconds`.
void runHomeTourArenaScene(double seconds);
