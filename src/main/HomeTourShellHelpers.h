#pragma once

// One step of the home popup walk (--home-popups): small helpers the screens share, each shown once and
// printed stamped `seconds`: the archer's model view with one of its named parts hidden (its subtree with
// it) and then with only named parts shown, counting the parts the view draws; a text field filled from a
// localized template with two localized keys made from a number and two numbers; the textures the loader
// has listed by name; a task completing a promise on the worker pool, and one with an empty callable; the
// archer's model parts entered into a set of named objects.
void runHomeTourShellHelpers(double seconds);
