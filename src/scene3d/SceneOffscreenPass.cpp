#include "scene3d/SceneOffscreenPass.h"

#include <algorithm>

#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

TargetQuadMaterial::TargetQuadMaterial(const std::shared_ptr<ql3dContext>& device)
    : description_(RenderToolkit(device).blitPipelineDescription()), pipelines_(description_, 4u) {}

std::shared_ptr<RenderPipelineState> TargetQuadMaterial::pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                                       const VertexLayout& layout,
                                                                       const PipelineDescription* description, uint32_t flags,
                                                                       InstanceLayout& instanceLayout) {
    return pipelines_.pipelineState(encoder, params, layout, description, flags, instanceLayout);
}

void TargetQuadMaterial::bindResources(ql3dRenderEncoder& encoder) {
    if (texture_) encoder.setFragmentTexture(texture_, 0);
}

SceneOffscreenPass::SceneOffscreenPass(std::shared_ptr<ql3dContext> device, int32_t size)
    : passSize(std::max<int32_t>(size, 16)), list(device), material(device) {
    target.wantsDepth = true;
    if (device != nullptr) target.ensureSize(*device, passSize, passSize);
}

SceneOffscreenPass::~SceneOffscreenPass() = default;

} // namespace ql
