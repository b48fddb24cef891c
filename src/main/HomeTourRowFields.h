#pragma once

// One step of the home popup walk: a question popup whose title shows a title row's text, whose message is
// an entry that hands its submitted text to the popup, whose texts a walk over its children fills, then the
// titled popup's marked widget clips collected and its mark hidden and forgotten. Prints what showed,
// stamped `seconds`.
void runHomeTourRowFields(double seconds);
