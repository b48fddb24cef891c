#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Matrix4.h"

#include "render/DrawList.h"
#include "render/OffscreenTarget.h"
#include "render/device/RenderTypes.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/SceneOffscreenPass.h"
#include "ui/DisplayObject.h"

// The display object through which one scene is drawn: the scene's two draw lists (the main collection's
// and the shadow casters'), and for a scene shown as a picture the offscreen target, the textured quad that
// shows it, the quad's material, draw state and identity part state, and the vertex buffer of the sprite's
// dynamic geometry (room for 65,535 vertices). It lives as long as its scene; its owner (the viewport or the
// world view that shows the scene) creates it and hangs it on the scene. Main thread.

namespace ql {

class BatchRenderer;
class GpuBuffer;
class Mesh;
class ModelMaterial;
class Scene;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;

// One vertex of a target quad: position, normal, texture coordinates (32 bytes).
struct TargetQuadVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
// The target quad's four vertices and six indices: corners (left, top), (right, top), (right, bottom),
// (left, bottom) at z 0 facing +z; each corner's texture coordinate the point (x, y or -y on devices whose
// targets flip y, 0, 1) through the second camera matrix then the first, u = (x/w + 1) / 2 and
// v = 1 - (1 - y/w) / 2; with the flip, positions' y negated and the triangles wound the other way.
void targetQuadGeometry(const std::array<float, 4>& rect, const Matrix4& first, const Matrix4& second, bool flippedY,
                        TargetQuadVertex vertices[4], uint16_t indices[6]);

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
    // The render state let go: no scene (its sprite slot cleared when it is this one), offscreen mode off
    // and marked changed, no custom camera, the viewport floats 0, the shown target's reference released.
    // The owned render objects stay until the sprite goes.
    void resetRender();

    // The touch pass: nothing from a hidden sprite; the 2D children first (their hit answers true); else
    // every scene node marked interactive (SceneNode::kInteractive) whose model view hit-tests itself on the
    // stage's usable screen through the scene's view-projection x the node's render matrix is appended to
    // the stage's touch drawables, in node order. True when one was appended.
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;

    // Offscreen mode on or off (a change marks offscreenChanged); when on, the sprite's own offscreen target
    // is made on first use and sized to at least width x height (16 x 16 at least).
    void setOffscreen(bool enabled, int32_t width, int32_t height);
    // With both matrices given: the scene is rendered into the offscreen target under them (projection,
    // view) over the viewport (x, y, width, height of the target, pixels); else the custom camera is off.
    void setCustomCamera(const Matrix4* projection, const Matrix4* view, float x, float y, float width, float height);
    // The target the offscreen mode renders into: the sprite's own when setOffscreen made one, else the
    // offscreen pass's (null without either).
    OffscreenTarget* renderTarget();

    // The quad's four vertices {x, y, u, v} (clip-space position, texture coordinate), corners top-left,
    // top-right, bottom-left, bottom-right of the view rectangle `rect` (left, top, right, bottom as
    // fractions of the viewport, y growing downwards): x = 2 left - 1 and y = 1 - 2 top (negated when
    // `negateY`, on devices that store rows top first); u = the fraction across, v = 1 - the fraction
    // down, since the target's first row is its bottom.
    // (Re)builds targetQuad from quadRect and the camera matrices (4 vertices, 6 16-bit indices, one range
    // with the sprite's material); a sprite not ready is reported first and gets its quad all the same.
    // False without a device or when the device makes no mesh.
    bool buildTargetQuad();
    static std::array<float, 16> displayQuadVertices(const std::array<float, 4>& rect, bool negateY);
    // Builds the quad mesh over viewRect (two triangles over the four vertices, drawn with the offscreen
    // pass's material) and keeps it; false without an offscreen pass or when the device makes no mesh.
    bool buildDisplayQuad();
    // Offscreen mode: when the target is marked dirty, renders the layers (drawLayers, given the target's
    // encoder) into the offscreen target and clears the mark; then shows the target on `screen` through
    // the pass's draw list as the quad over the view rectangle, its parameter block the camera's combined
    // matrix, the camera's view matrix and an identity matrix. The renderer is flushed before each pass.
    // The draws of the quad (0 when nothing could be shown).
    uint32_t drawOffscreen(ql3dRenderEncoder& screen, BatchRenderer* renderer,
                           const Matrix4& combined, const Matrix4& view,
                           const std::function<void(ql3dRenderEncoder&)>& drawLayers);

    // The target quad: the sprite's rectangle (left, top, right, bottom) in the space of its two camera
    // matrices (the first applied last), whether the sprite is ready to show it, and the mesh built.
    std::array<float, 4> quadRect{-1.0f, 1.0f, 1.0f, -1.0f};
    Matrix4 cameraMatrices[2];
    bool ready = false;
    std::shared_ptr<Mesh> targetQuad;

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
    // Values the scene's collection keeps with the sprite and nothing here reads: two matrices (not set at
    // construction), two words cleared by reset, and two groups of three words zero from construction.
    std::array<Matrix4, 2> spareMatrices;
    std::array<uint64_t, 2> resetWords{};
    std::array<uint64_t, 3> spareWordsA{};
    std::array<uint64_t, 3> spareWordsB{};
    // Offscreen mode's pass (made by the owner with the game instance's pass size), the view rectangle the
    // quad covers (fractions of the viewport: left, top, right, bottom) and the quad's parameter block.
    std::unique_ptr<SceneOffscreenPass> offscreenPass;
    std::array<float, 4> viewRect{0.0f, 0.0f, 1.0f, 1.0f};
    ByteDrawParams quadParams{{}};
    std::shared_ptr<GpuBuffer> vertexBuffer;
    VertexLayout vertexLayout;
    std::shared_ptr<ql3dContext> device; // where the offscreen pass and the quad are made
    // setOffscreen's target (owned, made on first use), the change mark and the custom camera.
    std::unique_ptr<OffscreenTarget> offscreenTarget;
    bool offscreenChanged = false;
    bool customCamera = false;
    std::array<Matrix4, 2> customMatrices{}; // projection, view
    std::array<float, 4> customViewport{};   // x, y, width, height
};

} // namespace ql
