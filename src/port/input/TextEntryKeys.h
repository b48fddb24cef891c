#pragma once

#include "core/String.h"

// A hardware keyboard typing into the text entry whose keyboard is up (currentTextInput): committed text
// is inserted (a line break submits, as the on-screen keyboard's return key does), text being composed
// becomes the marked text, and the editing keys act on the keyboard view. Every call answers false, and
// does nothing, when no input is current or its keyboard is down. While the entry's accessory bar has the
// focus the bar takes the keys instead: typed text goes to its end, backspace deletes there, return sends
// the bar and escape leaves it. Main thread only.

namespace ql {

enum class EditingKey {
    kBackspace,  // deletes the marked text, the selection or the character before the caret
    kReturn,     // inserts the submit text
    kLeft,       // caret one character left (with shift: the selection grows)
    kRight,
    kUp,         // caret one laid-out line up / down in an entry of several lines (with shift: the selection grows)
    kDown,
    kHome,       // caret to the start / end of the text (the selection collapses)
    kEnd,
    kEscape,     // the keyboard goes away
    kSelectAll,
    kDeleteForward,  // deletes the selection or the character after the caret
    kWordLeft,       // caret to the start of the word before it / the end of the word after it (with shift:
    kWordRight,      // the selection grows)
};

bool typeText(const String& text);
// Empty text ends the composition, committing nothing. The caret goes to `cursor` code points into the
// composed text with `length` of it selected (-1: the caret at its end).
bool composeText(const String& text, int cursor = -1, int length = 0);
// Left and right without shift on a selection put the caret at its start and end.
bool pressEditingKey(EditingKey key, bool shift);
// The clipboard's text in place of the selection (or of the text being composed, or at the caret); in the
// accessory bar at its end, refused whole when too long or with a line break.
bool pasteText(const String& text);
// The selected text of the entry whose keyboard is up, for the clipboard; false without a selection.
bool copySelectedText(String& out);
// The longest text (UTF-16 units) the current input's keyboard view takes; 0 without a limit or an input.
int maxTextLength();

} // namespace ql
