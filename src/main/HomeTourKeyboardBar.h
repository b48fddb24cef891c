#pragma once

// One step of the home popup walk: the type-the-word confirmation's entry is focused, which brings up the
// keyboard with its accessory bar; the word is typed through the window's keys into the bar (one key past
// the entry's length refused), the entry keeps its text until the bar is sent with the return key, and the
// sent word enables the confirm button. Prints what showed, stamped `seconds`.
void runHomeTourKeyboardBar(double seconds);
