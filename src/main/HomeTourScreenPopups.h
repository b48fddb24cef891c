#pragma once

// One step of the home popup walk (--home-popups): the screen popups over the running home. The message
// popup and its confirmation form, the direct-navigation panel, the information popup, the watch popup,
// the two-tab row popup and the link popup of a news entry are opened on the popup manager, driven as a
// player would (their buttons pressed, frames run) and closed; one line each says what they showed,
// stamped `seconds`.
void runHomeTourScreenPopups(double seconds);
