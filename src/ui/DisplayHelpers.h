#pragma once

#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/DisplayObject.h"

// Small layout helpers that screens share.

namespace ql {

class BatchRenderer;
class MovieClip;
class TextField;

// A callable that outlines `rect` (left, top, right, bottom): called with a matrix, a colour transform and
// a renderer, it draws BatchRenderer::drawRectOutline at (left, top), right - left wide and bottom - top
// high, with a line 5 wide, coloured by the transform's multipliers.
using OutlineRectDraw = std::function<void(const Matrix2x3& matrix, const ColorTransform& colour, BatchRenderer& renderer)>;
inline constexpr float kOutlineRectLineWidth = 5.0f;
OutlineRectDraw outlineRectCallable(const QuadRect& rect);

// The child of the view's clip that has the stored name kNamedChildName; null when it has none.
inline constexpr const char kNamedChildName[] = "content";
DisplayObject* findChildNamed(const MovieClip& view);

// A label over the view's named child: a new text field (the first registered font) whose box is the
// child's bounds in the view centred on the child's centre, its text centred both ways and shrunk to fit,
// added to the view at `index` (-1: on top). The caller keeps the field; null (nothing added) when the
// view has no child of that name.
std::unique_ptr<TextField> addCentredLabel(MovieClip& view, const char* name, const String& text, int index);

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
