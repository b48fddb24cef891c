/*
 * Shows an offscreen colour texture as a textured quad in another pass. layOver fetches the
 * target's texture on each call, builds the clip-space quad on the first one, hands the texture to
 * the quad material, sets the viewport to the wanted box, then queues one item and flushes it at
 * once. The material's pipeline is the toolkit's blit description, with the blend factors replaced
 * when the picture is to be blended.
 */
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

// The returned function owns a copy of the blit description, so it outlives this call. It runs
// blit first, so that blit's own settings cannot overwrite the factors set after it. With
// premultiplied colour 0.25 at alpha 0.5 over 0.8, the factors give 0.25 + 0.8 x 0.5 = 0.65.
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

// flags() reads blended_, and pipelines_ is built from description_, so both must stay declared
// ahead of pipelines_ in the class.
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
    // Set before ensureSize, which makes the target's surfaces.
    target.wantsDepth = true;
    if (device != nullptr) target.ensureSize(*device, passSize, passSize);
}

SceneOffscreenPass::~SceneOffscreenPass() = default;

uint32_t SceneOffscreenPass::layOver(const std::shared_ptr<ql3dContext>& device, ql3dRenderEncoder& screen, const int clip[4]) {
    SceneOffscreenPass& pass = *this;
    std::shared_ptr<GpuTexture> picture = pass.target.texture();
    if (picture == nullptr || device == nullptr) {
        return 0;
    }
    // The mesh, with its y direction, is kept for later calls; after a failed create it is still
    // null and the next call tries again.
    if (pass.mesh == nullptr) {
        // The whole viewport of the pass, the picture's top row at its top; devices whose textures keep
        // their first row at the top see it with the positions turned.
        const float ySign = device->deviceProperty(2) != 0 ? -1.0f : 1.0f;
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        float vertices[6][4] = {};
        for (size_t i = 0; i < 6; ++i) {
            vertices[i][0] = corners[i][0];
            vertices[i][1] = ySign * corners[i][1];
            // Maps -1 .. 1 to 0 .. 1. ySign turns only the position: with -1, the corner (-1, 1)
            // lands at y = -1 but keeps the coordinate (0, 1).
            vertices[i][2] = (corners[i][0] + 1.0f) * 0.5f;
            vertices[i][3] = (corners[i][1] + 1.0f) * 0.5f;
        }
        VertexLayout layout;
        layout.add(0, 29, 0, -1); // float2 position
        layout.add(1, 29, 0, -1); // float2 texture coordinate
        layout.attributes[0].name = "position";
        layout.attributes[1].name = "uv";
        pass.mesh = Mesh::create(device, vertices, sizeof vertices, layout, {{0, 6}});
        if (pass.mesh == nullptr) {
            return 0;
        }
    }
    pass.material.setTextureSlot(std::move(picture));
    // The quad fills clip space, so the viewport alone places it: a box of 10, 20, 110, 220 gives
    // 100 x 200 pixels at (10, 20).
    screen.setViewport(static_cast<float>(clip[0]), static_cast<float>(clip[1]), static_cast<float>(clip[2] - clip[0]),
                       static_cast<float>(clip[3] - clip[1]), 0.0f, 1.0f);
    DrawPassDesc quad;
    // A ySign of -1 reverses the triangles' winding, so culling could drop the quad on some
    // devices.
    quad.cullFaces = false;
    quad.colourWriteMask = 255;
    quad.manageDepthStencil = true;
    quad.depthWrite = false;
    quad.depthTest = false;
    quad.depthNear = 0.0f;
    quad.depthFar = 1.0f;
    quad.stencilEnabled = false;
    DrawItem item;
    item.mesh = pass.mesh.get();
    item.partIndex = 0;
    item.material = &pass.material;
    pass.list.queue(item);
    return pass.list.flush(screen, quad);
}

} // namespace ql
