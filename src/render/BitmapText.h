#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Text from a bitmap font through the batch renderer: one textured quad per glyph on the font's page, in
// pixel coordinates from the top-left of the first line; all glyphs of a text share the page texture and
// the material, so they land in one batch.

namespace ql {

class BatchRenderer;
class BitmapFont;

// Draws the text with its top-left at (x, y), glyph sizes and advances times scale; line feeds start new
// lines. All glyphs join the batch chosen for the box around them. Returns the glyphs drawn (0 when that
// box is culled).
// The material of bitmap-font text drawn with the renderer's own program (useBitmapTextProgram).
constexpr uint32_t kBitmapTextMaterial = 16;
// Gives the renderer's kBitmapTextMaterial the bitmap-text program: font pages of one channel (the
// shipped fonts) take its one-channel variant.
void useBitmapTextProgram(BatchRenderer& renderer);

uint32_t drawBitmapText(BatchRenderer& renderer, const BitmapFont& font, std::string_view text, float x, float y,
                        const std::array<float, 4>& rgba, uint32_t material, float scale = 1.0f);

} // namespace ql
