#pragma once

// One step of the home popup walk (--home-popups): a home of its own over the sample rows selects two sibling
// cards of the archer, a card of another kind and the first card again, then prints the recent choices the
// home keeps and how often its listener heard of one, stamped `seconds`.
void runHomeTourRecentChoices(double seconds);
