#pragma once

// One step of the home popup walk (--home-popups): the panels screens stack like popups — the page stack
// (two pages, then back twice), the type-the-word confirmation (the word typed, then confirmed), the
// waiting request panel (run frame by frame until its wait ends) and the slot panel (closed with the view beside it) — and
// the screen parts beside them: the code entry widget (a code typed and submitted), the path markers, the
// toggle row and the blend layer. Prints what each showed and sent, stamped `seconds`.
void runHomeTourPanelScreens(double seconds);
