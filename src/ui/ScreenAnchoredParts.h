#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/MovieClip.h"

// Parts of a screen that hold on to an edge or a corner of the usable screen (the screen less its
// safe-area insets, in stage units). A part of anchor kind k is the export "<base>_a<k>" of a layout clip
// file, or the export "<base>" itself when the file has one. Kinds 0 and 1 sit at the centre, 2 at the top
// centre, 3 at the bottom centre, 4 at the bottom right, 5 at the left middle, 6 at the right middle, 7 at
// the top left, 8 at the top right and 9 at the bottom left. The part's origin goes to its anchor point,
// rounded down to whole units, and the part takes touches.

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
// addScreenAnchoredPart; a part that was made is also kept at table[kind] (the table grows to hold the
// kind; an entry there before is replaced). The part, or null.
MovieClip* addScreenAnchoredPartAt(Sprite& holder, const ClipFile& file, const String& baseName, int kind,
                                   std::vector<std::unique_ptr<MovieClip>>& table);
// Appends an empty entry and then the parts of kinds 0 to 9 in order (null where missing): the part of
// kind k ends at index k + 1 of what was appended.
void addScreenAnchoredParts(Sprite& holder, const ClipFile& file, const String& baseName,
                            std::vector<std::unique_ptr<MovieClip>>& parts);

} // namespace ql
