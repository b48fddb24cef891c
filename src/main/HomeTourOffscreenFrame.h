#pragma once

// One step of the home popup walk (--home-popups): the battle-mode panel's player row (its frames tell the
// local player, a teammate and an opponent apart) as an offscreen image, one frame selected and then a
// frame past its last. Prints the frames and times the image moved to, stamped `seconds`.
void runHomeTourOffscreenFrame(double seconds);
