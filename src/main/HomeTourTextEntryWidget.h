#pragma once

// One step of the home popup walk: the text-entry widget (a given text, a localized button and an entry
// of at most fifteen characters that takes the keyboard at once) is made, twenty keys are typed through
// the window and the entry keeps fifteen. Prints what showed, stamped `seconds`.
void runHomeTourTextEntryWidget(double seconds);
