#pragma once

// One step of the home popup walk (--home-popups): a list of model previews, one per signature character,
// as a screen that shows several characters at once keeps them; prints what each holds, stamped `seconds`.
void runHomeTourModelPreviews(double seconds);
