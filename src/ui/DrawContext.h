#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "render/BatchRenderer.h"
#include "ui/ColorTransform.h"
#include "ui/Matrix2x3.h"

// What one draw pass of a display tree carries: the batch renderer that receives the quads (none while
// measuring), the pass value whose high bits stamp every object that drew on screen, the viewport in
// pixels, and, while measuring bounds, the box of everything drawn.

namespace ql {

class GpuTexture;

struct DrawContext {
    BatchRenderer* renderer = nullptr;
    uint32_t pass = 0;             // low ten bits clear
    QuadRect viewport{0, 0, 0, 0}; // pixels; empty while measuring
    bool measuring = false;
    float pixelScale = 1.0f;       // device pixels per viewport pixel (path shapes keep stroke widths by it)
    bool measuredAny = false;
    QuadRect measured{0, 0, 0, 0};
    uint32_t quads = 0; // quads handed on in this pass
    // The blend mode set for the draws that follow (the draw state's blend bits; 4 opaque); a blend
    // layer sets it for its children.
    uint32_t blendMode = 4;
    int maskDepth = 0;  // open masks (nested levels of the renderer)
    // While measuring: the masked sections open at this measuring level. Masked content counts only
    // where its mask is (the mask shape is measured as drawn), so a list that overflows its mask does not
    // widen the bounds.
    int measuredMaskDepth = 0;
    static constexpr int kMaxMeasuredMasks = 8; // deeper sections clip to the innermost kept
    void beginMeasuredMaskShape();
    void enterMeasuredMask();
    void leaveMeasuredMask();
    // The texture of the glyph atlas (text is drawn with kTextMaterial); none: texts draw no glyphs.
    std::shared_ptr<GpuTexture> glyphTexture;
    static constexpr uint32_t kTextMaterial = 1;
    static constexpr uint32_t kColourGlyphMaterial = 2; // glyphs whose atlas cells hold their own colours
    // Glyphs filled with the vertex colour and ringed with the second colour (outlined text).
    static constexpr uint32_t kOutlinedTextMaterial = 12;
    // A premultiplied image (a snapshot texture) tinted by the vertex colour.
    static constexpr uint32_t kImageMaterial = 3;
    // Textured quads of straight-alpha RGBA pixels (clip-file textures), tinted and written premultiplied.
    static constexpr uint32_t kStraightImageMaterial = 5;
    // The two passes of the backdrop blur (custom materials): a 9-tap Gaussian across, then down.
    static constexpr uint32_t kBlurAcrossMaterial = 20;
    static constexpr uint32_t kBlurDownMaterial = 24;
    // A drawing that stops when it reaches this object (what lies under it, for a backdrop); `stopped`
    // tells that it did, and nothing after it draws.
    const void* stopAt = nullptr;
    bool stopped = false;

    // Hands one quad, given by its four corners in local space, through `m`, to the renderer (or to the
    // measured box). The renderer takes axis-aligned quads, so a rotated quad is drawn as the box around
    // its corners. True when the quad reaches into the viewport (always true while measuring).
    bool addQuad(const Matrix2x3& m, const QuadRect& local, const std::shared_ptr<GpuTexture>& texture,
                 uint32_t material, const std::array<float, 4>& rgba, const ColorTransform& colour,
                 const QuadRect& uv = {0, 0, 1, 1});
    // Whether a local rectangle through `m` reaches into the viewport (measuring: grows the box).
    bool touchesViewport(const Matrix2x3& m, const QuadRect& local);

private:
    void growMeasured(const QuadRect& box);

    bool collectingMask_ = false;
    bool maskShapeAny_ = false;
    QuadRect maskShape_{0, 0, 0, 0};
    std::array<QuadRect, kMaxMeasuredMasks> maskClips_{};
    std::array<bool, kMaxMeasuredMasks> maskClipValid_{};
};

// The box around a local rectangle's four corners after `m`.
QuadRect transformedBox(const Matrix2x3& m, const QuadRect& local);

} // namespace ql
