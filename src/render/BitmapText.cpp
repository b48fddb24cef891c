#include "render/BitmapText.h"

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
    if (!texture || !(scale > 0.0f)) return 0;
    thread_local std::vector<OverlayGlyph> glyphs; // kept: a steady frame of texts allocates nothing
    float width = 0, height = 0;
    font.layoutGlyphs(text, glyphs, width, height);
    uint32_t drawn = 0;
    for (const OverlayGlyph& g : glyphs) {
        const QuadRect rect{x + g.x0 * scale, y + g.y0 * scale, x + g.x1 * scale, y + g.y1 * scale};
        const QuadRect uv{g.u0 / 65535.0f, g.v0 / 65535.0f, g.u1 / 65535.0f, g.v1 / 65535.0f};
        renderer.addQuad(texture, material, rect, rgba, uv);
        ++drawn;
    }
    return drawn;
}

} // namespace ql
