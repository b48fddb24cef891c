#pragma once

// Placing one display object beside another along x, both children of one parent (their boxes in the
// parent's space): a label next to an icon, a badge at a button's edge.

namespace ql {

class DisplayObject;

enum class BesideAlign : int { kLeft = 0, kRight = 1, kCentre = 2 };

// Moves `object` by its alignment: left puts it against the anchor's left edge (outside: its right edge
// `gap` left of it; inside: its left edge `gap` right of it), right the same at the right edge, centre
// centres it on the anchor (the gap and the side do not matter). Only x changes. Another alignment value
// counts as left.
void placeBeside(DisplayObject& object, DisplayObject& anchor, int alignment, bool inside, float gap);

} // namespace ql
