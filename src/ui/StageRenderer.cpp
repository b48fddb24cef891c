#include "ui/StageRenderer.h"

#include <cstring>

#include "core/MappedBuffer.h"
#include "render/RenderContextStack.h"
#include "render/device/GlslSources.h"
#include "render/device/GpuResource.h"
#include "text/GlyphCache.h"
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

constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendOneMinusSourceAlpha = 5;

} // namespace

std::shared_ptr<RenderPipelineState> StageRenderer::makePipeline(int kind, bool colourWrites) {
    const bool textured = kind != 0;
    auto* gl = glObjectOf<GlContext>(device_.get());
    if (gl == nullptr) {
        return nullptr;
    }
    RenderPipelineDesc desc;
    VertexLayout layout;
    layout.stride = sizeof(BatchVertex);
    if (textured) {
        desc.vertexFunction = gl->createShaderFunction("stage_text_vs", true, glsl::kTexturedVertex);
        desc.fragmentFunction = kind == 2 ? gl->createShaderFunction("stage_colour_glyph_fs", false, kColourGlyphFragmentShader)
                                          : gl->createShaderFunction("stage_text_fs", false, kTextFragmentShader);
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 29, 8, "uv", 0});
        layout.attributes.push_back(VertexAttribute{2, 31, 16, "color", 0});
        auto& c = desc.colorAttachments[0];
        c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = kBlendOne;
        c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = kBlendOneMinusSourceAlpha;
    } else {
        desc.vertexFunction = gl->createShaderFunction("stage_quad_vs", true, glsl::kColouredVertex);
        desc.fragmentFunction = gl->createShaderFunction("stage_quad_fs", false, glsl::kColouredFragment);
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 31, 16, "color", 0});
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
        const int kind = material == DrawContext::kTextMaterial ? 1 : material == DrawContext::kColourGlyphMaterial ? 2 : 0;
        auto& slot = pipelines_[static_cast<size_t>(kind * 2 + (colourWrites ? 1 : 0))];
        if (!slot && !failed_) {
            slot = makePipeline(kind, colourWrites);
            failed_ = slot == nullptr;
        }
        return slot;
    });
}

uint32_t StageRenderer::draw(Stage& stage, const std::shared_ptr<ql3dRenderEncoder>& encoder, int width, int height,
                             float dt) {
    pushRenderContext(encoder);
    renderer_.beginFrame(width, height);
    renderer_.setScale(stage.scale());
    if (GlyphCache::get() != nullptr) {
        stage.prepareGlyphs();  // the glyphs of this frame are in the atlas
        refreshGlyphTexture(); // and the atlas in its texture
    }
    stage.setGlyphTexture(glyphTexture_);
    stage.drawFrame(renderer_, width, height, dt);
    const uint32_t draws = renderer_.flush();
    renderer_.endFrame();
    popRenderContext();
    return draws;
}

} // namespace ql
