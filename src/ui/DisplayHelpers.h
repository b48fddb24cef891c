#pragma once

#include "ui/DisplayObject.h"

// Small layout helpers that screens share.

namespace ql {

class MovieClip;
class TextField;

// Moves a text field and its icon (children of one sprite) together along x so that the span from the
// start of the laid-out text to the icon's right edge is centred on the parent's x = 0, on whole units.
// False when they do not share a parent.
bool centreIconAndText(TextField& text, DisplayObject& icon);
// The same with the icon found by name beside the field in its parent clip; false (nothing moves) when the
// field's parent is not a clip or has no child of that name.
bool centreTextWithNamedIcon(TextField& text, const char* iconName);

// A badge shows a count: nothing when the count equals the stored one (unless forced); otherwise the count
// is stored, the badge shows only for a count above 0 and its field "count" (or "text") shows the number.
// True when it changed anything.
bool showBadgeCount(MovieClip& badge, int& storedCount, int count, bool force);

// The larger of the content's height and the lowest bottom of any text field in it (top + laid-out text
// height), in the content's space.
float measureContentHeight(Sprite& content);

} // namespace ql
