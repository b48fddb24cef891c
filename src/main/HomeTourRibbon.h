#pragma once

// One step of the home popup walk (--home-popups): a unit's march drawn as a ribbon on the stage, a strip
// along three world points projected through an arena camera. The path is set again unchanged, nudged by
// less than the ribbon's tolerance and then really moved; prints how often the strip was built, its
// vertices, its width on screen and what the stage drew, stamped `seconds`.
void runHomeTourRibbon(double seconds);
