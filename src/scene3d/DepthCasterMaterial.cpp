/*
 * Chooses the shadow-pass program for a caster part and binds what it needs. The choice is made
 * from the vertex layout during the pipeline look-up and remembered in one member that the
 * parameter binding reads, so a part's look-up has to come before its binding with no other part's
 * look-up in between.
 */
#include "scene3d/DepthCasterMaterial.h"

#include <cstring>
#include <string>
#include <string_view>

#include "models/ModelMaterialBinding.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {

namespace {
bool endsWith(const String& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    const std::string_view s = text.view();
    // The length test comes first: for a name shorter than the suffix the subtraction would wrap
    // and substr would throw.
    return s.size() >= n && s.substr(s.size() - n) == suffix;
}
} // namespace

// Members are initialised in declaration order: cutout_ has to precede the two descriptions built
// from it, and description_ the pipelines_ that takes it.
DepthCasterMaterial::DepthCasterMaterial(const std::shared_ptr<ql3dContext>& device, const String& name)
    : name_(name), cutout_(endsWith(name, kCutoutSuffix)),
      description_(RenderToolkit(device).depthCasterPipelineDescription(cutout_)),
      skinnedDescription_(RenderToolkit(device).skinnedDepthCasterPipelineDescription(cutout_)), pipelines_(description_, 4u) {}

std::shared_ptr<RenderPipelineState> DepthCasterMaterial::pipelineState(ql3dRenderEncoder& encoder,
                                                                        const PipelineParams& params,
                                                                        const VertexLayout& layout,
                                                                        const PipelineDescription* description,
                                                                        uint32_t flags, InstanceLayout& instanceLayout) {
    bool joints = false, weights = false;
    for (const VertexAttribute& a : layout.attributes) {
        joints = joints || a.location == 5;
        weights = weights || a.location == 6;
    }
    // One attribute alone is not enough: a layout with joints but no weights takes the plain
    // program.
    skinnedNow_ = joints && weights;
    if (skinnedNow_) ++skinnedPipelines_;
    return pipelines_.pipelineState(encoder, params, layout, skinnedNow_ ? &skinnedDescription_ : description, flags,
                                    instanceLayout);
}

void DepthCasterMaterial::bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                                     ql3dRenderEncoder& encoder) {
    Material::bindParams(params, pool, pipelineParams, encoder);
    if (!skinnedNow_) return;
    // The cast gives null for null params as well as for another type; the palette is then written
    // from a null pointer with a count of 0.
    const auto* part = dynamic_cast<const PartState*>(params);
    const std::vector<Matrix4>* joints = part != nullptr ? part->joints : nullptr;
    writeModelJointPalette(encoder, pool, joints != nullptr ? joints->data() : nullptr, joints != nullptr ? joints->size() : 0);
}

DepthCasterMaterials::DepthCasterMaterials(const std::shared_ptr<ql3dContext>& device)
    : first(device, String(DepthCasterMaterial::kBaseName)),
      second(device, String(DepthCasterMaterial::kBaseName, String(DepthCasterMaterial::kCutoutSuffix))) {}

void DepthCasterMaterials::installOn(DrawList& list) {
    list.setFirstOverride(&first, 0);
    list.setSecondOverride(&second, 1);
}

} // namespace ql
