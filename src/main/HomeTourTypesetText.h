#pragma once

// One step of the home popup walk: a wrapped field of the walk's font is laid out by the font's own text
// engine, then by the typeset engine (the process-wide text engine switched for the step and put back):
// prints both engines' line counts and measured sizes, and whether the typeset layout is kept for an
// equal text and rebuilt for a changed one, stamped `seconds`.
void runHomeTourTypesetText(double seconds);
