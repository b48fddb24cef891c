#pragma once

// One step of the home popup walk: a card popup's button bound to the card's row message (12998). The
// first popup's button is pressed (the popup closes and the message goes out), the second popup closes
// unpressed (its message is dropped). Prints what happened, stamped `seconds`.
void runHomeTourCardMessage(double seconds);
