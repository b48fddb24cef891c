#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "render/DrawList.h"
#include "render/RenderToolkit.h"

// The two override materials of a 3-D view's shadow pass (kind 4): the casters' parts are drawn into the
// shadow map through them instead of their own materials, so that the pass runs a program that writes
// depth and nothing else. The opaque half of a caster list takes the plain caster (texture-bind mode 0),
// the blended half the cut-out caster (texture-bind mode 1: the part's own texture on slot 5), whose
// fragments less than half opaque cast no shadow. The name selects the program: the base name with the
// cut-out suffix is the cut-out one. Main thread.

namespace ql {

class ql3dContext;

class DepthCasterMaterial final : public Material {
public:
    static constexpr int32_t kKind = 4;
    static constexpr const char* kBaseName = "depth_caster";
    static constexpr const char* kCutoutSuffix = "_cutout";
    // `name` is the base name, or the base name and the cut-out suffix.
    DepthCasterMaterial(const std::shared_ptr<ql3dContext>& device, const String& name);
    int32_t kind() const { return kKind; }
    const String& name() const { return name_; }
    bool cutout() const { return cutout_; }

    bool hasDirectPipeline() const override { return true; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return &description_; }
    // A part whose layout carries joints and weights (attributes 5 and 6: skinned in the vertex stage) is
    // drawn through the skinned caster program, its joint palette taken from its part state.
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                       const VertexLayout& layout, const PipelineDescription* description,
                                                       uint32_t flags, InstanceLayout& instanceLayout) override;
    // The matrix to vertex block 1; for the skinned program also the part's joint palette to block 3.
    void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                    ql3dRenderEncoder& encoder) override;
    // Opaque: it writes depth.
    uint32_t flags() const override { return 4u; }
    // Pipeline look-ups of skinned parts (the skinned program) since construction.
    uint64_t skinnedPipelines() const { return skinnedPipelines_; }

private:
    String name_;
    bool cutout_ = false;
    PipelineDescription description_;
    PipelineDescription skinnedDescription_;
    FixedPipelineMaterial pipelines_;
    bool skinnedNow_ = false;
    uint64_t skinnedPipelines_ = 0;
};

// Material A (the plain caster) and material B (the cut-out caster) of a view.
struct DepthCasterMaterials {
    explicit DepthCasterMaterials(const std::shared_ptr<ql3dContext>& device);
    DepthCasterMaterial first;
    DepthCasterMaterial second;
    // Sets them as the list's two overrides: the first half with texture-bind mode 0, the second with 1.
    void installOn(DrawList& list);
};

} // namespace ql
