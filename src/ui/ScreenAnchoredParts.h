#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/MovieClip.h"

// Parts of a screen that hold on to an edge or a corner of the usable screen (the screen less its
// safe-area insets, in stage units). A part of anchor kind k is the export "<base>_a<k>" of a layout clip
// file; kinds 0..8 are the points of a 3 x 3 grid over the usable screen read row by row (0 top left, 1 top
// centre, 2 top right, 3 left middle, 4 centre, 5 right middle, 6 bottom left, 7 bottom centre, 8 bottom
// right) and kind 9 is the screen's origin (a part drawn in screen units). The part's origin goes to its
// anchor point, rounded to whole units.

namespace ql {

class ClipFile;

inline constexpr int kScreenAnchorKinds = 10;

// The export name of a base's part of anchor kind `kind`.
String screenAnchoredExportName(const String& baseName, int kind);
// Where a part of the kind sits on a usable screen of width x height (0, 0 for kinds outside 0..9).
void screenAnchorPoint(int kind, float width, float height, float& x, float& y);

// The part of that kind, placed on the main stage's usable screen and added to `holder` (the holder shows
// it; the caller owns it). Null, quietly, when the file has no such export: most bases have only some kinds.
std::unique_ptr<MovieClip> addScreenAnchoredPart(Sprite& holder, const ClipFile& file, const String& baseName,
                                                 int kind);
// Appends an empty entry and then the parts of kinds 0 to 9 in order (null where missing): the part of
// kind k ends at index k + 1 of what was appended.
void addScreenAnchoredParts(Sprite& holder, const ClipFile& file, const String& baseName,
                            std::vector<std::unique_ptr<MovieClip>>& parts);

} // namespace ql
