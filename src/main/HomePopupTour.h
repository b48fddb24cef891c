#pragma once

// --home-popups: once the home is entered, the client opens the home's cost target, ladder, introduction,
// conversion and row choice popups, presses their buttons and prints what each showed and queued; half a
// second later (the commands have run) it checks the target's milestone and picks another target. Called
// every frame from the home's arrival; true once done.
bool runHomePopupTour(double seconds);
