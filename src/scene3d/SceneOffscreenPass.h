#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "render/OffscreenTarget.h"

// The offscreen pass of a 3-D scene shown as a picture: the items drawn into it, the draw list they go
// through, the square offscreen target of the pass size (the game instance's setting) the scene is rendered
// into, the material that shows the target's texture on a quad (kind 4: the picture of a scene) and that
// quad's mesh. Owned by the scene sprite or viewport that shows the scene and deleted with it. Main thread.

namespace ql {

class GpuTexture;
class Mesh;
class ql3dContext;
class ql3dRenderEncoder;

// Draws a mesh of clip-space positions and texture coordinates (two floats each, stride 16) with the texel
// of the texture it is given, bound on fragment texture slot 0.
class TargetQuadMaterial final : public Material {
public:
    static constexpr int32_t kKind = 4;
    // Blended: the picture lies over what is under it by its (premultiplied) alpha, so that a scene
    // rendered over a clear background shows only what it drew; else it replaces what lies under it.
    explicit TargetQuadMaterial(const std::shared_ptr<ql3dContext>& device, bool blended = false);
    // The texture the quad shows (the offscreen target's colour texture).
    void setTextureSlot(std::shared_ptr<GpuTexture> texture) { texture_ = std::move(texture); }
    std::shared_ptr<GpuTexture> texture() const override { return texture_; }
    int32_t kind() const { return kKind; }

    bool hasDirectPipeline() const override { return true; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return &description_; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                       const VertexLayout& layout, const PipelineDescription* description,
                                                       uint32_t flags, InstanceLayout& instanceLayout) override;
    void bindResources(ql3dRenderEncoder& encoder) override;
    // Opaque unless blended.
    uint32_t flags() const override { return blended_ ? 2u : 4u; }
    bool blended() const { return blended_; }

private:
    bool blended_ = false;
    PipelineDescription description_;
    FixedPipelineMaterial pipelines_;
    std::shared_ptr<GpuTexture> texture_;
};

class SceneOffscreenPass {
public:
    // The target of passSize x passSize (at least 16 x 16), with colour and depth; its framebuffer is made
    // at once (none on a device that gives none: then nothing is drawn offscreen).
    // blendedPicture: the quad material lays the picture over what lies under it (see TargetQuadMaterial).
    SceneOffscreenPass(std::shared_ptr<ql3dContext> device, int32_t passSize, bool blendedPicture = false);
    ~SceneOffscreenPass();
    SceneOffscreenPass(const SceneOffscreenPass&) = delete;
    SceneOffscreenPass& operator=(const SceneOffscreenPass&) = delete;

    // Lays the target's picture over the box (top-left pixels: left, top, right, bottom) of the screen's
    // pass through the quad material, building the quad's mesh on the first call; the draws made (0: no
    // picture or no mesh).
    uint32_t layOver(const std::shared_ptr<ql3dContext>& device, ql3dRenderEncoder& screen, const int box[4]);

    int32_t passSize = 0;
    std::vector<DrawItem> items;
    DrawList list;
    OffscreenTarget target;
    TargetQuadMaterial material;
    std::shared_ptr<Mesh> mesh; // the quad that shows the target (built by its owner)
};

} // namespace ql
