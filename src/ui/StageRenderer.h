#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/BatchRenderer.h"

// Draws a stage into a render pass: the batch renderer of the display tree with the built-in coloured-quad
// program (on OpenGL ES; on devices without it the quads are recorded and their batches skipped).

namespace ql {

class Stage;
class ql3dContext;
class ql3dRenderEncoder;
class RenderPipelineState;
class GpuTexture;

class StageRenderer {
public:
    explicit StageRenderer(std::shared_ptr<ql3dContext> device);

    // Draws the stage (advancing its clips by dt) into the encoder's target of width x height pixels and
    // flushes the batches there. Returns the draws issued.
    uint32_t draw(Stage& stage, const std::shared_ptr<ql3dRenderEncoder>& encoder, int width, int height, float dt);

    BatchRenderer& batches() { return renderer_; }

private:
    std::shared_ptr<ql3dContext> device_;
    BatchRenderer renderer_;
    // kind: 0 flat colour, 1 glyph coverage tinted by the vertex colour, 2 colour glyphs as they are,
    // 3 premultiplied images tinted by the vertex colour, 4 and 5 the backdrop blur across and down.
    // blend: the blend bits of the draw state (BatchState::kBlendMask).
    std::shared_ptr<RenderPipelineState> makePipeline(int kind, uint32_t blend, bool colourWrites);
    // Brings the glyph atlas texture up to the cache's pixels (made on first use, refreshed when rows
    // changed). Null without a glyph cache.
    void refreshGlyphTexture();

    std::array<std::shared_ptr<RenderPipelineState>, 128> pipelines_{}; // [kind][blend mode][colour writes]
    std::array<bool, 128> failed_{};
    std::shared_ptr<GpuTexture> glyphTexture_;
};

} // namespace ql
