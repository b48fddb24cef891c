#include "ui/StageRenderer.h"

#include <cstring>
#include <string>

#include "core/MappedBuffer.h"
#include "render/RenderContextStack.h"
#include "render/device/GlslSources.h"
#include "render/device/GpuResource.h"
#include "text/GlyphCache.h"
#include "ui/ClipHolder.h"
#include "ui/DrawContext.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "render/device/ql3dContext.h"
#include "ui/Stage.h"

namespace ql {

namespace {

// Glyphs: the atlas holds white coverage in every channel; the colour's alpha and the coverage make the
// blend factor (premultiplied output).
constexpr const char* kTextFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = vColor.a * texture(atlas, vUv).a;
    fragColor = vec4(vColor.rgb * a, a);
}
)";

// Colour glyphs: the atlas cell holds the glyph's own premultiplied colours; only the alpha of the vertex
// colour (the field's fade) applies.
constexpr const char* kColourGlyphFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(atlas, vUv) * vColor.a; }
)";

// Outlined glyphs: the vertex colour fills the coverage, the second colour (premultiplied) rings it: the
// coverage grown by one atlas texel (the largest of the eight neighbours). The fill lies over the ring.
constexpr const char* kOutlinedTextVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 outline;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vUv = uv;
    vColor = color;
    vOutline = outline;
}
)";
constexpr const char* kOutlinedTextFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
out vec4 fragColor;
// Coverage; none beyond the atlas's edges (a cell at the edge is not repeated into its grown border).
float coverage(vec2 p) {
    vec2 inside = step(vec2(0.0), p) * step(p, vec2(1.0));
    return texture(atlas, p).a * inside.x * inside.y;
}
void main() {
    vec2 t = 1.0 / vec2(textureSize(atlas, 0));
    float c = coverage(vUv);
    float ring = c;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            ring = max(ring, coverage(vUv + vec2(float(x), float(y)) * t));
        }
    }
    float a = vColor.a * c;
    vec4 fill = vec4(vColor.rgb * a, a);
    fragColor = fill + vOutline * ring * (1.0 - a);
}
)";

// Flat colours: the vertex colour, premultiplied.
constexpr const char* kFlatFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

// Images drawn into render targets (premultiplied), tinted by the vertex colour.
constexpr const char* kImageFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(atlas, vUv) * vec4(vColor.rgb * vColor.a, vColor.a); }
)";

// Images of straight-alpha texels (clip-file textures) tinted by the vertex colour, written premultiplied.
constexpr const char* kStraightImageFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 t = texture(atlas, vUv) * vColor;
    fragColor = vec4(t.rgb * t.a, t.a);
}
)";

// The backdrop blur: nine taps of a Gaussian along one axis, kept inside the texture at its edges.
constexpr const char* kBlurFragmentShaderHead = R"(#version 300 es
precision mediump float;
uniform sampler2D atlas;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
)";
constexpr const char* kBlurFragmentShaderBody = R"(
void main() {
    vec2 size = vec2(textureSize(atlas, 0));
    vec2 texel = 1.0 / size;
    vec2 step = AXIS * texel;
    vec2 lo = 0.5 * texel;
    vec2 hi = vec2(1.0) - 0.5 * texel;
    float w[5] = float[5](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec4 sum = texture(atlas, clamp(vUv, lo, hi)) * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(atlas, clamp(vUv + step * float(i), lo, hi)) * w[i];
        sum += texture(atlas, clamp(vUv - step * float(i), lo, hi)) * w[i];
    }
    fragColor = sum;
}
)";

constexpr uint32_t kBlendOne = 1;

} // namespace

std::shared_ptr<RenderPipelineState> StageRenderer::makePipeline(int kind, uint32_t blend, bool colourWrites) {
    const bool textured = kind != 0;
    auto* gl = glObjectOf<GlContext>(device_.get());
    if (gl == nullptr) {
        return nullptr;
    }
    RenderPipelineDesc desc;
    VertexLayout layout;
    layout.stride = sizeof(BatchVertex);
    if (textured) {
        desc.vertexFunction = kind == 7 ? gl->createShaderFunction("stage_outlined_text_vs", true, kOutlinedTextVertexShader)
                                        : gl->createShaderFunction("stage_text_vs", true, glsl::kTexturedVertex);
        switch (kind) {
        case 7:
            desc.fragmentFunction = gl->createShaderFunction("stage_outlined_text_fs", false, kOutlinedTextFragmentShader);
            break;
        case 2:
            desc.fragmentFunction = gl->createShaderFunction("stage_colour_glyph_fs", false, kColourGlyphFragmentShader);
            break;
        case 3:
            desc.fragmentFunction = gl->createShaderFunction("stage_image_fs", false, kImageFragmentShader);
            break;
        case 6:
            desc.fragmentFunction = gl->createShaderFunction("stage_straight_image_fs", false, kStraightImageFragmentShader);
            break;
        case 4:
        case 5: {
            const std::string source = std::string(kBlurFragmentShaderHead) +
                                       (kind == 4 ? "#define AXIS vec2(1.0, 0.0)\n" : "#define AXIS vec2(0.0, 1.0)\n") +
                                       kBlurFragmentShaderBody;
            desc.fragmentFunction =
                gl->createShaderFunction(kind == 4 ? "stage_blur_across_fs" : "stage_blur_down_fs", false, source.c_str());
            break;
        }
        default:
            desc.fragmentFunction = gl->createShaderFunction("stage_text_fs", false, kTextFragmentShader);
            break;
        }
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
        layout.attributes.push_back(VertexAttribute{2, 31, 16, "color", 0});
        if (kind == 7) {
            layout.attributes.push_back(VertexAttribute{3, 9, 32, "outline", 0});
        }
    } else {
        desc.vertexFunction = gl->createShaderFunction("stage_quad_vs", true, glsl::kColouredVertex);
        desc.fragmentFunction = gl->createShaderFunction("stage_flat_fs", false, kFlatFragmentShader);
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 31, 16, "color", 0});
    }
    // Every program writes premultiplied colour; the blend mode of the draw state picks the factors (a
    // translucent flat quad, the popup shade, blends over what is below instead of replacing it).
    const BlendFactors f = blendFactorsFor(blend);
    auto& c = desc.colorAttachments[0];
    if (f.enabled) {
        c.sourceRgbBlendFactor = f.sourceColour;
        c.sourceAlphaBlendFactor = f.sourceAlpha;
        c.destinationRgbBlendFactor = f.destinationColour;
        c.destinationAlphaBlendFactor = f.destinationAlpha;
    } else { // opaque: the source replaces what is there
        c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = kBlendOne;
        c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = 0;
    }
    desc.vertexLayouts.push_back(layout);
    desc.cullMode = 0;
    desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
    desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
    if (!colourWrites) {
        desc.colorAttachments[0].writeMask = 0;
    }
    return gl->createRenderPipeline(desc);
}

void StageRenderer::refreshGlyphTexture() {
    // The atlas's own texture slot takes the rows that changed since the last frame.
    uploadGlyphAtlas(device_);
    const TextureSlot* slot = glyphAtlasTextureSlot();
    glyphTexture_ = slot != nullptr ? slot->texture : nullptr;
}

StageRenderer::StageRenderer(std::shared_ptr<ql3dContext> device) : device_(device), renderer_(device) {
    renderer_.setPipelineResolver([this](uint32_t material, bool colourWrites) -> std::shared_ptr<RenderPipelineState> {
        int kind = 0;
        switch (material & BatchState::kMaterialMask) {
        case DrawContext::kTextMaterial: kind = 1; break;
        case DrawContext::kColourGlyphMaterial: kind = 2; break;
        case DrawContext::kImageMaterial: kind = 3; break;
        case DrawContext::kBlurAcrossMaterial: kind = 4; break;
        case DrawContext::kBlurDownMaterial: kind = 5; break;
        case DrawContext::kStraightImageMaterial: kind = 6; break;
        case DrawContext::kOutlinedTextMaterial: kind = 7; break;
        default: break;
        }
        // The blur passes draw into cleared targets of their own: always the plain mode.
        const uint32_t blend = kind == 4 || kind == 5 ? 0 : material & BatchState::kBlendMask;
        const auto index = static_cast<size_t>((kind * 8 + static_cast<int>(blend >> 7)) * 2 + (colourWrites ? 1 : 0));
        auto& slot = pipelines_[index];
        if (!slot && !failed_[index]) { // a pipeline the device cannot make is not tried every batch
            slot = makePipeline(kind, blend, colourWrites);
            failed_[index] = slot == nullptr;
        }
        return slot;
    });
}

uint32_t StageRenderer::draw(Stage& stage, const std::shared_ptr<ql3dRenderEncoder>& encoder, int width, int height,
                             float dt) {
    pushRenderContext(encoder);
    // The full-screen viewport with the stage's safe-area insets: what the renderer's logical clips, stage
    // fits and screen points measure from.
    renderer_.beginFrameWithOffset(width, height, stage.insetLeft(), stage.insetRight(), stage.insetTop(),
                                   stage.insetBottom());
    renderer_.setScale(stage.scale());
    if (GlyphCache::get() != nullptr) {
        stage.prepareGlyphs();  // the glyphs of this frame are in the atlas
        refreshGlyphTexture(); // and the atlas in its texture
    }
    stage.setGlyphTexture(glyphTexture_);
    // The renderer is the current one while the stage draws (offscreen snapshots made while drawing find
    // their pipelines through it).
    pushCurrentBatchRenderer(&renderer_);
    // Clip textures asked for while no renderer was current (during the update) are drawn first, so the
    // frame already shows them.
    ClipHolder::drawWaitingClips();
    renderer_.setDisplayRoot(&stage);
    const uint32_t draws = renderer_.renderFrame(dt);
    renderer_.setDisplayRoot(nullptr);
    popCurrentBatchRenderer();
    renderer_.endFrame();
    popRenderContext();
    return draws;
}

} // namespace ql
