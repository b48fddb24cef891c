#pragma once

// One step of the home popup walk (--home-popups): small helpers the screens share, each shown once and
// printed stamped `seconds`: the archer's model view with one of its named parts hidden (its subtree with
// it) and then with only named parts shown, counting the parts the view draws; a text field filled from a
// localized template with two localized keys made from a number and two numbers.
void runHomeTourShellHelpers(double seconds);
