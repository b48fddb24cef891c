#include "ui/StageRenderer.h"

#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "render/device/ql3dContext.h"
#include "ui/Stage.h"

namespace ql {

namespace {

constexpr const char* kQuadVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
out vec4 vColor;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    vColor = color;
}
)";

constexpr const char* kQuadFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

} // namespace

StageRenderer::StageRenderer(std::shared_ptr<ql3dContext> device) : device_(device), renderer_(device) {
    renderer_.setPipelineResolver([this](uint32_t, bool colourWrites) -> std::shared_ptr<RenderPipelineState> {
        auto& slot = pipelines_[colourWrites ? 1 : 0];
        if (slot || failed_) {
            return slot;
        }
        auto* gl = glObjectOf<GlContext>(device_.get());
        if (gl == nullptr) {
            failed_ = true; // no program for this device: the batches are skipped
            return nullptr;
        }
        RenderPipelineDesc desc;
        desc.vertexFunction = gl->createShaderFunction("stage_quad_vs", true, kQuadVertexShader);
        desc.fragmentFunction = gl->createShaderFunction("stage_quad_fs", false, kQuadFragmentShader);
        VertexLayout layout;
        layout.stride = sizeof(BatchVertex);
        layout.attributes.push_back(VertexAttribute{0, 29, 0, "position", 0});
        layout.attributes.push_back(VertexAttribute{1, 31, 16, "color", 0});
        desc.vertexLayouts.push_back(layout);
        desc.cullMode = 0;
        desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
        desc.colorAttachments[0].pixelFormat = PixelFormat::kRgba8;
        if (!colourWrites) {
            desc.colorAttachments[0].writeMask = 0;
        }
        slot = gl->createRenderPipeline(desc);
        failed_ = slot == nullptr;
        return slot;
    });
}

uint32_t StageRenderer::draw(Stage& stage, const std::shared_ptr<ql3dRenderEncoder>& encoder, int width, int height,
                             float dt) {
    pushRenderContext(encoder);
    renderer_.beginFrame(width, height);
    renderer_.setScale(stage.scale());
    stage.drawFrame(renderer_, width, height, dt);
    const uint32_t draws = renderer_.flush();
    renderer_.endFrame();
    popRenderContext();
    return draws;
}

} // namespace ql
