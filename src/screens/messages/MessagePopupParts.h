#pragma once

#include "core/String.h"

// What the message-driven popups share: the clip their texts and buttons are in (the popup's content part
// where it has one, else its own clip) and a text written into a named field of it. Main thread only.

namespace ql {

class MovieClip;
class Panel;
class TextField;

// The content part's clip of a popup with one, else the panel's own clip (null without a clip).
MovieClip* messagePopupClip(Panel& panel);
// The named text field of that clip (null when it has none).
TextField* messagePopupText(Panel& panel, const char* name);
// Writes the text into the named field; false when there is no such field.
bool setMessagePopupText(Panel& panel, const char* name, const String& text);

} // namespace ql
