#pragma once

#include <cstdint>

#include "port/text/Typesetter.h"
#include "text/VectorPath.h"

// Text as vector outlines: every laid-out glyph's outline, moved to its pen position (y down), appended to
// a VectorPath. Quadratic pieces become cubics with both control points on the quadratic one.

namespace ql {

// Appends the glyph's outline at the origin; false when the font has none for it.
bool applyGlyphPath(const PlatformFont& font, uint32_t glyph, VectorPath& path, float originX, float originY);
// Every glyph of the layout, its fonts taken from the library at size.
void forEachGlyphOutline(const TextLayout& layout, FontLibrary& fonts, float size, VectorPath& path);

} // namespace ql
