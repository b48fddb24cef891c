/*
 * Draws a laid-out text as one run of textured quads: the font gives the glyph rectangles, their
 * scaled bounding box picks the batch, and beginQuadRun, commitQuad and endQuadRun follow in that
 * order. A refused run returns 0 before a quad is committed.
 */
#include "render/BitmapText.h"

#include <algorithm>
#include <vector>

#include "render/BatchRenderer.h"
#include "render/RenderToolkit.h"
#include "render/BitmapFont.h"

namespace ql {

void useBitmapTextProgram(BatchRenderer& renderer) {
    renderer.setMaterialProgram(kBitmapTextMaterial, toolkit_programs::kBitmapTextVertex,
                                toolkit_programs::kBitmapTextFragment);
}

uint32_t drawBitmapText(BatchRenderer& renderer, const BitmapFont& font, std::string_view text, float x, float y,
                        const std::array<float, 4>& rgba, uint32_t material, float scale) {
    const auto& texture = font.glyphTexture();
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones.
    if (!texture || !(scale > 0.0f)) return 0;
    thread_local std::vector<OverlayGlyph> glyphs; // kept: a steady frame of texts allocates nothing
    float width = 0, height = 0;
    font.layoutGlyphs(text, glyphs, width, height);
    if (glyphs.empty()) return 0;
    // One batch choice for the whole text: the box around its glyphs.
    QuadRect box{x + glyphs[0].x0 * scale, y + glyphs[0].y0 * scale, x + glyphs[0].x1 * scale, y + glyphs[0].y1 * scale};
    for (const OverlayGlyph& g : glyphs) {
        box = {std::min(box.left, x + g.x0 * scale), std::min(box.top, y + g.y0 * scale),
               std::max(box.right, x + g.x1 * scale), std::max(box.bottom, y + g.y1 * scale)};
    }
    if (!renderer.beginQuadRun(texture, material, box)) return 0;
    uint32_t drawn = 0;
    for (const OverlayGlyph& g : glyphs) {
        const QuadRect rect{x + g.x0 * scale, y + g.y0 * scale, x + g.x1 * scale, y + g.y1 * scale};
        // Texture coordinates are stored as fractions of 65535: 65535 becomes 1.0 and 13107
        // becomes 0.2.
        const QuadRect uv{g.u0 / 65535.0f, g.v0 / 65535.0f, g.u1 / 65535.0f, g.v1 / 65535.0f};
        renderer.commitQuad(rect, rgba, uv);
        ++drawn;
    }
    renderer.endQuadRun();
    return drawn;
}

} // namespace ql
