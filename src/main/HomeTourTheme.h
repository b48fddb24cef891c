#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk (--home-popups): the theme popups over a sample theme (table-49 row 3,
// three steps of 10, 20 and 30 points with 15 points reached, the art file in directory 1). The track popup
// opens before the message manager holds its track data and asks the server for them; the rest of the step
// runs once they have arrived: the track built on the popup's next frame (step states, scroll target, end
// text), the countdown's suffix at four remaining times, the bottom button's bubble, a second opening that
// is not a new track, and the teardown releasing the theme file. Then the reward popups: a notice with a
// level (title, text column B, no preview) closed twice (one acknowledgement), one without a level (the
// stored title and the preview), the start and rename forms. Prints one line each, stamped `seconds`.
void runHomeTourTheme(ql::HomeMode& home, double seconds);
