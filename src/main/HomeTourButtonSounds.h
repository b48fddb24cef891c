#pragma once

// One step of the home popup walk: what the buttons play. A new game button, the name panel's close button
// and the guide panel's back button are read for their sounds (the default, popup-button and ordinary
// button sound rows set at start-up) and the two panel buttons pressed; the sounds the presses asked for
// are printed with them, stamped `seconds`, and the game's own sound hook is installed again after.
void runHomeTourButtonSounds(double seconds);
