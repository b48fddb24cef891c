#pragma once

// One step of the home popup walk (--home-popups): the archer's model view with one of its named parts
// hidden (its subtree with it) and then with only one part shown, each time counting the parts the view
// draws. Prints what was drawn, stamped `seconds`.
void runHomeTourNodeMask(double seconds);
