#include "scene3d/DepthCasterMaterial.h"

#include <cstring>
#include <string>
#include <string_view>

namespace ql {

namespace {
bool endsWith(const String& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    const std::string_view s = text.view();
    return s.size() >= n && s.substr(s.size() - n) == suffix;
}
} // namespace

DepthCasterMaterial::DepthCasterMaterial(const std::shared_ptr<ql3dContext>& device, const String& name)
    : name_(name), cutout_(endsWith(name, kCutoutSuffix)),
      description_(RenderToolkit(device).depthCasterPipelineDescription(cutout_)), pipelines_(description_, 4u) {}

std::shared_ptr<RenderPipelineState> DepthCasterMaterial::pipelineState(ql3dRenderEncoder& encoder,
                                                                        const PipelineParams& params,
                                                                        const VertexLayout& layout,
                                                                        const PipelineDescription* description,
                                                                        uint32_t flags, InstanceLayout& instanceLayout) {
    return pipelines_.pipelineState(encoder, params, layout, description, flags, instanceLayout);
}

DepthCasterMaterials::DepthCasterMaterials(const std::shared_ptr<ql3dContext>& device)
    : first(device, String(DepthCasterMaterial::kBaseName)),
      second(device, String(DepthCasterMaterial::kBaseName, String(DepthCasterMaterial::kCutoutSuffix))) {}

void DepthCasterMaterials::installOn(DrawList& list) {
    list.setFirstOverride(&first, 0);
    list.setSecondOverride(&second, 1);
}

} // namespace ql
