#pragma once

namespace ql {
class HomeMode;
}

// The row popups of the home popup walk: the row stage popup over the row queue's head (its row card shown,
// its main button pressed), the selected entry's popup (its send button pressed) and the reveal popup run
// until its reveal starts. Prints what each showed and how many commands each press queued.
void runHomeRowPopupsStep(ql::HomeMode& home, double seconds);
