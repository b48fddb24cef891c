#pragma once

// One step of the home popup walk (--home-popups): a price field shows the same number, and the markup
// removal reads the same text, under a language that groups digits and keeps the spacing mark as a space
// and under one that does neither (the current language is put back afterwards). Prints one line, stamped
// `seconds`.
void runHomeTourNumberGrouping(double seconds);
