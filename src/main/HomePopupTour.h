#pragma once

// --home-popups: once the home is entered, the client opens the home's cost target, ladder, introduction,
// conversion and row choice popups, presses their buttons and prints what each showed and queued; once the
// commands have run, it reports the milestone the home screen announced and picks another target. Called
// every frame from the home's arrival; true once done.
bool runHomePopupTour(double seconds);
