#include "scene3d/SceneOffscreenPass.h"

#include <algorithm>

#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendOneMinusSourceAlpha = 5;

PipelineDescription quadDescription(const std::shared_ptr<ql3dContext>& device, bool blended) {
    PipelineDescription blit = RenderToolkit(device).blitPipelineDescription();
    if (!blended) return blit;
    return [blit](RenderPipelineDesc& d) {
        blit(d);
        ColorAttachmentDesc& c = d.colorAttachments[0];
        c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = kBlendOne;
        c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = kBlendOneMinusSourceAlpha;
    };
}
} // namespace

TargetQuadMaterial::TargetQuadMaterial(const std::shared_ptr<ql3dContext>& device, bool blended)
    : blended_(blended), description_(quadDescription(device, blended)), pipelines_(description_, flags()) {}

std::shared_ptr<RenderPipelineState> TargetQuadMaterial::pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                                       const VertexLayout& layout,
                                                                       const PipelineDescription* description, uint32_t flags,
                                                                       InstanceLayout& instanceLayout) {
    return pipelines_.pipelineState(encoder, params, layout, description, flags, instanceLayout);
}

void TargetQuadMaterial::bindResources(ql3dRenderEncoder& encoder) {
    if (texture_) encoder.setFragmentTexture(texture_, 0);
}

SceneOffscreenPass::SceneOffscreenPass(std::shared_ptr<ql3dContext> device, int32_t size, bool blendedPicture)
    : passSize(std::max<int32_t>(size, 16)), list(device), material(device, blendedPicture) {
    target.wantsDepth = true;
    if (device != nullptr) target.ensureSize(*device, passSize, passSize);
}

SceneOffscreenPass::~SceneOffscreenPass() = default;

} // namespace ql
