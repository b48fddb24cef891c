#pragma once

#include <cstdint>
#include <memory>

#include "render/DrawList.h"
#include "render/device/RenderTypes.h"
#include "scene3d/SceneDrawLists.h"
#include "ui/DisplayObject.h"

// The display object through which one scene is drawn: the scene's two draw lists (the main collection's
// and the shadow casters'), and for a scene shown as a picture the offscreen target, the textured quad that
// shows it, the quad's material, draw state and identity part state, and the vertex buffer of the sprite's
// dynamic geometry (room for 65,535 vertices). It lives as long as its scene; its owner (the viewport or the
// world view that shows the scene) creates it and hangs it on the scene. Main thread.

namespace ql {

class GpuBuffer;
class Mesh;
class ModelMaterial;
class Scene;
class ql3dContext;
class ql3dFramebuffer;

class SceneSprite : public Sprite {
public:
    static constexpr uint32_t kVertexCapacity = 0xFFFF;
    // The material's fixed texture path and shader.
    static constexpr const char* kTargetTexturePath = "scene/offscreen_target";
    static constexpr const char* kQuadShaderName = "scene_target_quad";

    // Both lists on the device; the sprite reset, then its draw state, identity part state, quad material
    // (render mode 5, feature flags 2, its shader key made at once), vertex layout and vertex buffer made.
    SceneSprite(Scene& scene, int32_t layerValue, std::shared_ptr<ql3dContext> device);
    ~SceneSprite() override;
    SceneSprite(const SceneSprite&) = delete;
    SceneSprite& operator=(const SceneSprite&) = delete;

    // No target, quad, material, draw state or identity part; drawn straight into the frame; the target
    // to be rendered again; the vertex buffer released.
    void reset();

    Scene* scene = nullptr; // the scene drawn (not owned)
    int32_t layer = 0;
    DrawList mainList;
    DrawList shadowList;
    std::shared_ptr<ql3dFramebuffer> target;
    std::shared_ptr<Mesh> quadMesh; // built on the first offscreen draw
    std::unique_ptr<ModelMaterial> material;
    std::unique_ptr<ViewDrawState> drawState;
    std::unique_ptr<PartState> identityPart;
    bool offscreen = false;
    bool targetDirty = true;
    bool pending = false;
    std::shared_ptr<GpuBuffer> vertexBuffer;
    VertexLayout vertexLayout;
};

} // namespace ql
