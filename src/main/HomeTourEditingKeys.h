#pragma once

// One step of the home popup walk: the text panel's entry is focused and edited with the window's editing
// keys as a desktop keyboard gives them: a word typed, the caret back over it by a word, the clipboard's
// text pasted there, the next word selected and copied, the selection left, and the character after the
// caret deleted. Prints what the entry held after each, stamped `seconds`.
void runHomeTourEditingKeys(double seconds);
