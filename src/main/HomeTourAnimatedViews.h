#pragma once

// One step of the home popup walk (--home-popups): the animated model views a screen's model viewport makes,
// one per signature character (its parts turned upright at the viewport's scale, the default animation ids
// bound, and one id more for the attack with its spark): each is started on that strike with the idle to
// follow, scaled with its spark by its character's first factor, posed for a few frames on the worker pool
// and joined as the game instance joins its poses, its clip texture drawn, and then released; prints what
// they did, stamped `seconds`.
void runHomeTourAnimatedViews(double seconds);
