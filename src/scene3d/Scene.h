#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "models/PartKeyframes.h"
#include "render/ProjectedPolygon.h"
#include "scene3d/ModelHolder.h"

// The container scene nodes attach to: every attached node, the roots, the nodes of each layer, the
// updatable nodes (animated views), the nodes hanging on a parent's bone, and a culling index of world boxes.
// Once a frame it advances the models and recomputes the transforms; per pass it collects the visible nodes
// for the draw lists. Registry operations report an error on a scene that was not reset and go on. Adding
// appends; removing takes the last occurrence and moves the last element into its place. Main thread.

namespace ql {

class BatchRenderer;
class DisplayObject;
class DrawList;
class GpuTexture;
class ResourceLoadBatch;
class Sprite;

struct SceneLayer {
    int32_t id = 0;
    std::vector<SceneNode*> layerNodes;
    std::vector<SceneNode*> layerRoots;
    DrawList* drawList = nullptr; // where a pass queues the layer's nodes (not owned; none: not drawn)
};

// One render pass as the scene's collection sees it.
struct ScenePass {
    ColorTransform colorTransform;
    int32_t passId = 0;
    bool listCulling = true;
    bool frustumCull = true;
    std::vector<SceneNode*>* drawnNodes = nullptr;
    // Also writes every node's drawn-this-frame byte: true when one of its submissions queued something,
    // false for every other node.
    bool markDrawn = false;
    Matrix4 passMatrix; // the draw parameters' shadow matrix
    std::array<Matrix4, 4> lightMatrices{};
    std::array<int32_t, 4> lightValues{};
    int32_t lightCount = 1;
    ViewDrawState* drawParamsOverride = nullptr;
    DrawList* drawListOverride = nullptr;
    const Matrix4* viewOverride = nullptr;
    const Matrix4* projectionOverride = nullptr;
};

// One pass record of a scene: a draw layer (kind 0) or a sprite-scene layer (kind 1) drawn inside draw
// layer `target` (-1: by the scene's own sprite).
struct PassRecord {
    int32_t id = 0;
    int32_t kind = 0;
    bool enable = false;
    bool flagA = false;
    bool flagB = false;
    bool hasExtra = false;
    int32_t target = -1;
    int32_t valueA = 0;
    int32_t valueB = 0;
    float depthNear = 0.0f;
    float depthFar = 1.0f;
    std::array<std::array<int32_t, 4>, 2> extra{};
};

// The uniform block billboards of a sprite scene are drawn with.
struct SpriteSceneUniforms {
    Matrix4 projection;
    Matrix4 viewProjection;
    Matrix4 view;
    Vector3 billboardScale{1.0f, 1.0f, 1.0f};
    Vector3 billboardRight{1.0f, 0.0f, 0.0f};
    Vector3 billboardDown{0.0f, -1.0f, 0.0f};
    float fadeStart = -1.0f;
    float fadeRange = 0.0f;
    Vector3 up{0.0f, 1.0f, 0.0f};
    float reserved = 0.0f;
};

// The layered sprites a scene shows among its passes, with the block they are drawn with.
struct SpriteScene {
    explicit SpriteScene(int32_t layerCount) : layers(static_cast<size_t>(std::max(layerCount, 1))) {}
    std::vector<std::vector<DisplayObject*>> layers; // not owned
    SpriteSceneUniforms uniforms;
};

// The usable screen a scene places overlays in: points, the content scale, and the insets in pixels (left,
// top, right, bottom).
struct SceneScreen {
    float width = 0.0f;
    float height = 0.0f;
    float contentScale = 1.0f;
    std::array<float, 4> insets{};
    // (width - int((left + right) / s), height - int((top + bottom) / s)), s = 0.1 when the scale is 0.
    void usableSize(float& w, float& h) const;
};

class Scene {
public:
    Scene();
    // The scene with `overlayLayerCount` overlay layer sprites (each of that child capacity, truncated to
    // 16 bits) but the one at `sceneLayerIndex`, which the subclass fills, and the three default passes.
    Scene(int32_t layerChildCapacity, int32_t overlayLayerCount, int32_t sceneLayerIndex, int32_t sceneKind);
    // Detaches every node, frees the sprite scene, the owned overlay layers and the pending records.
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Identity matrices (the alternate camera's too), empty lists, one layer of id 0, no overlay layers, no
    // camera, no sprite scene, passes not finalized, initialised.
    void reset();

    // Passes.
    // Appends a draw-layer record (kind 0); after finalizePasses the append is reported and still made.
    void addPass(int32_t id, bool flagA, bool flagB, int32_t valueA, int32_t valueB, const std::array<std::array<int32_t, 4>, 2>* extra,
                 float depthNear, float depthFar);
    void addPassA(int32_t id, bool flagB, int32_t valueA, int32_t valueB, const std::array<std::array<int32_t, 4>, 2>* extra,
                  float depthNear, float depthFar) {
        addPass(id, true, flagB, valueA, valueB, extra, depthNear, depthFar);
    }
    // Appends a sprite-scene layer record (kind 1), reported alike.
    void addSpriteLayerPass(int32_t id, bool flagA, bool enable, int32_t target, const std::array<std::array<int32_t, 4>, 2>* extra,
                            float depthNear, float depthFar);
    virtual void clearPasses();
    // The pending records cleared, the sprite scene made anew with one layer per sprite-layer id up to the
    // largest, a layer for every draw-layer id, each record applied; then finalized.
    virtual void finalizePasses();
    // Copies the camera's matrices (reported without a camera) and measures the ground the usable screen
    // spans across its middle.
    virtual void updateCameraMatrices();
    // The camera's conversions between screen pixels and the ground at `height` / world points. The Into
    // forms fill caller storage and give false without a camera or when the point cannot be had (storage
    // then untouched); screenToGround returns the ground point and reports an error when it fails ((0, 0)
    // then); worldToScreen returns the pixel pair ((0, 0) without a camera or behind it).
    bool screenToGroundInto(float& x, float& y, float px, float py, float height) const;
    std::array<float, 2> screenToGround(float px, float py, float height) const;
    bool worldToScreenInto(float& x, float& y, float wx, float wy, float wz) const;
    std::array<float, 2> worldToScreen(float wx, float wy, float wz) const;
    virtual void setSceneLayerVisible(bool) {}
    // Places every overlay node's sprite over its node (see placeOverlay).
    virtual void placeOverlays();
    virtual void addResourcesToLoad(ResourceLoadBatch&) {}
    virtual void prepareResources() {}
    // Fills the sprite scene's block from the matrices (the sprite scene made when missing).
    virtual void updateSpriteSceneUniforms();
    virtual void applyPass(const PassRecord&) {}
    // Deletes the pending records, last first.
    virtual void clearPending();
    // The node's overlay sprite moved over the node's pivot on screen (kept inside the usable screen when
    // the sprite clamps) and, unless its scale mode is 1, scaled to the ground the screen spans.
    void placeOverlay(SceneNode& node);
    // quick: every node's attached flag cleared and every list emptied; else each node detached on its own.
    void detachAll(bool quick);
    // Empties every node list (the scene's and its layers'), the nodes untouched.
    void clearNodeLists();
    void addOverlayNode(SceneNode* node);
    void removeOverlayNode(SceneNode* node);

    // Collection. The pass's camera (its overrides, else the scene's matrices, else the alternate camera's
    // while that is in use) fills the draw parameters (the override, else the scene's own); then every
    // visible node with a model view is queued into its layer's draw list (or the override), coloured by
    // the view's colour under the pass's: a node in the culling index only when its box passes the frustum
    // (with the list's own test off), any other node left to the list's test. Each list used is sorted.
    // The count of nodes that queued something (also appended to drawnNodes).
    size_t collectPass(const ScenePass& pass);
    // The same over the given nodes only (in order), into one list.
    size_t collectList(const ScenePass& pass, SceneNode* const* list, size_t count, DrawList& drawList);
    // A pass of the defaults through `matrix` (its shadow matrix and first light matrix).
    size_t collectForMatrix(const Matrix4& matrix, int32_t passId, const ColorTransform& colour,
                            std::vector<SceneNode*>* drawnNodes);
    // The draw parameters a pass fills when it has no override (none in a plain scene).
    virtual ViewDrawState* defaultDrawParams() { return nullptr; }
    virtual ViewDrawState* defaultShadowParams() { return nullptr; }
    // The shadow casters seen through `matrix` into the list (the drawn nodes, flag 0x10, with a view): by
    // trees from the roots, else the culled nodes inside its planes (list culling off for them) and the
    // nodes outside the index (all nodes when `cull` is clear). The count queued.
    size_t collectCastersForCamera(const Matrix4& matrix, std::vector<SceneNode*>* drawnNodes, DrawList& list,
                                   ViewDrawState* params, bool cull);
    // The light camera of a directional shadow around the eight corners of the view's frustum, looking along
    // `lightDirection`: first over the corners, then narrowed to the boxes of the casters it queued into the
    // list (kept inside the corners' extent; with none there the first fit stays); `result` and the draw
    // parameters receive the light's view-projection, and every part it queued is handed the final one. A
    // node of the culling index is tried by its box once; the others part by part (visible parts, a skinned
    // part by its posed box). The count of casters queued.
    size_t fitShadowCamera(const Vector3 (&corners)[8], const Vector3& lightDirection, Matrix4& result,
                           std::vector<SceneNode*>* drawnNodes, DrawList& list, ViewDrawState* params);
    // The same two into the shadow list of the scene's sprite (nothing without a sprite).
    DrawList* defaultShadowList();
    size_t collectCastersForCamera(const Matrix4& matrix, std::vector<SceneNode*>* drawnNodes, ViewDrawState* params,
                                   bool cull);
    size_t fitShadowCamera(const Vector3 (&corners)[8], const Vector3& lightDirection, Matrix4& result,
                           std::vector<SceneNode*>* drawnNodes, ViewDrawState* params);

    int32_t kind = 0;
    std::vector<Sprite*> overlayLayers; // owned except the entry at sceneLayerIndex
    std::vector<int32_t> layerValues;
    int32_t sceneLayerIndex = -1;
    bool useAlternateCamera = false;
    Matrix4 alternateViewMatrix;
    Matrix4 alternateProjectionMatrix;
    float visibleGroundWidth = 0.0f;
    std::unique_ptr<SpriteScene> spriteScene;
    std::vector<PassRecord> passes;
    int32_t maxSpriteLayer = 0;
    bool passesFinalized = false;
    struct PendingRecord {
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
    };
    std::vector<std::unique_ptr<PendingRecord>> pending;
    SceneScreen screen;
    // The view and projection a pass draws with: the alternate camera's while it is in use.
    const Matrix4& passViewMatrix() const { return useAlternateCamera ? alternateViewMatrix : viewMatrix; }
    const Matrix4& passProjectionMatrix() const { return useAlternateCamera ? alternateProjectionMatrix : projectionMatrix; }

    void addNode(SceneNode* node);
    void removeNode(SceneNode* node);
    // Takes a node that is going out of the node list and its layer's, quietly (no-op when absent).
    void forgetNode(SceneNode* node);
    void addRoot(SceneNode* node);
    void removeRoot(SceneNode* node);
    void addUpdatable(SceneNode* node);
    void removeUpdatable(SceneNode* node);
    void addBoneAttached(SceneNode* node);
    void removeBoneAttached(SceneNode* node);
    // Enters the node with its world box (its local bounds through its world matrix, brought up to date).
    void addCulled(SceneNode* node);
    void removeCulled(SceneNode* node);
    void moveNodeToLayer(SceneNode* node, int32_t newLayer);
    // The layer of that id, made when missing.
    SceneLayer& layerOf(int32_t id);

    // Every updatable node's models, then the bone-attached nodes invalidated (their parents' poses moved).
    void updateModels(float dt);
    // Each layer's roots with force, then every culled node's world box.
    void updateTransforms();
    // The visible nodes with a model view as a pass sees them through `viewProjection`: culled nodes must have
    // their box inside the six planes (mirrored in y under flipWorldY); nodes outside the index are left to
    // the draw list's own test. By trees from the roots (an invisible node hides its subtree) or by the flat
    // lists, per layer in order. `draw` (optional) is handed each node; the count of nodes collected.
    size_t collectVisibleNodes(const Matrix4& viewProjection, std::vector<SceneNode*>& out, bool frustumCull = true,
                               const std::function<void(SceneNode&, SceneLayer&)>& draw = nullptr);
    // The camera's culling forms (false without a camera).
    bool containsPoint(const Vector3& p) const;
    bool containsPointWithMargin(const Vector3& p, float margin) const;
    bool intersectsBox(const Vector3& min, const Vector3& max) const;
    // Whether the world box passes the pass planes.
    static bool boxPassesFrustum(const Box3& worldBox, const std::array<Plane3, 6>& planes);

    // A flat textured polygon of the scene's space drawn straight into the 2-D batch (render/ProjectedPolygon.h)
    // through projection x view x the transform's matrix (its translation's y negated under flipWorldY) x a
    // uniform scale; n points in strip order with a (u, v) pair each. False when nothing was drawn.
    bool drawProjectedPolygon(BatchRenderer& renderer, int n, const Vector3* points, const float* uvPairs,
                              const TransformTRS& transform, const std::shared_ptr<GpuTexture>& texture,
                              uint32_t flags, const PolygonColour& colour, float scale) const;
    bool drawProjectedPolygon(BatchRenderer& renderer, const std::vector<Vector3>& points, const float* uvPairs,
                              const TransformTRS& transform, const std::shared_ptr<GpuTexture>& texture,
                              uint32_t flags, const PolygonColour& colour, float scale) const;
    // The same with one packed texture word per point (packPolygonUv).
    bool drawProjectedPolygonPacked(BatchRenderer& renderer, int n, const Vector3* points, const uint32_t* packed,
                                    const TransformTRS& transform, const std::shared_ptr<GpuTexture>& texture,
                                    uint32_t flags, const PolygonColour& colour, float scale) const;
    // projection x view x transform x scale, as the projected polygons use it.
    Matrix4 projectedPolygonMatrix(const TransformTRS& transform, float scale) const;

    std::vector<SceneNode*> nodes;
    std::vector<SceneNode*> overlayNodes;
    std::vector<SceneNode*> updatableNodes;
    std::vector<SceneNode*> boneAttachedNodes;
    std::vector<SceneNode*> rootNodes;
    std::vector<SceneNode*> culledNodes;
    std::vector<Box3> culledBounds;
    std::vector<std::unique_ptr<SceneLayer>> layers;
    Matrix4 viewMatrix;
    Matrix4 projectionMatrix;
    class Camera* camera = nullptr; // the scene's camera, not owned
    // The display object that draws the scene (its owner's; it hangs itself here and goes before the scene).
    class SceneSprite* sprite = nullptr;
    SceneSprite* getSprite() const { return sprite; }
    bool initialised = false;
    bool treeTraversal = false;

private:
    bool checkInitialised(const char* operation) const;
    void appendPass(const PassRecord& record);
    // Steps 1 and 2 of a pass: the camera and the filled draw parameters (null: none to fill).
    ViewDrawState* preparePass(const ScenePass& pass);
    bool drawPassNode(SceneNode& node, DrawList& list, ViewDrawState& params, const ScenePass& pass);
    // The drawn (flag 0x10) nodes under the roots, depth first through visible nodes.
    void drawnTreeNodes(std::vector<SceneNode*>& out) const;
    // The two draw-layer passes of layer 0 and its sprite-scene layer.
    void addDefaultPasses();
    std::vector<std::unique_ptr<Sprite>> ownedLayers_;
};

// Hands resources back from any thread: each pushed reference is released when the queue goes.
class SceneReleaseQueue {
public:
    SceneReleaseQueue() = default;
    ~SceneReleaseQueue();
    SceneReleaseQueue(const SceneReleaseQueue&) = delete;
    SceneReleaseQueue& operator=(const SceneReleaseQueue&) = delete;
    // Lock-free push.
    void push(std::shared_ptr<void> resource);
    size_t size() const;

private:
    struct Entry {
        std::shared_ptr<void> resource;
        Entry* next = nullptr;
    };
    std::atomic<Entry*> head_{nullptr};
};

// A scene that keeps a release queue (kind 1).
class SceneWithReleaseQueue : public Scene {
public:
    SceneWithReleaseQueue(int32_t layerChildCapacity, int32_t overlayLayerCount, int32_t sceneLayerIndex);
    ~SceneWithReleaseQueue() override;
    virtual void afterClearPending() {}
    std::unique_ptr<SceneReleaseQueue> releaseQueue;
};

// The scene of a model viewport or of the world view (kind 0): its pass parameters, its own sprite at the
// scene layer index (the sprite-scene layers it draws) and the draw lists of its draw layers.
class ViewportScene : public Scene {
public:
    ViewportScene(int32_t layerChildCapacity, int32_t overlayLayerCount, int32_t sceneLayerIndex);
    ~ViewportScene() override;
    void clearPasses() override;
    void finalizePasses() override;
    void setSceneLayerVisible(bool visible) override;
    void applyPass(const PassRecord& record) override;
    void clearPending() override;
    std::unique_ptr<ViewDrawState> drawParams;
    std::unique_ptr<ViewDrawState> shadowDrawParams;
    std::unique_ptr<Sprite> sprite;
    std::vector<PassRecord> appliedPasses; // the records handed over, in order
    std::vector<std::unique_ptr<DrawList>> layerDrawLists;
    ViewDrawState* defaultDrawParams() override { return drawParams.get(); }
    ViewDrawState* defaultShadowParams() override { return shadowDrawParams.get(); }
};

// Makes the scenes; another build installs its own.
class SceneFactory {
public:
    virtual ~SceneFactory() = default;
    virtual std::unique_ptr<Scene> createViewportScene(int32_t layerChildCapacity, int32_t layerCount, int32_t sceneLayerIndex);
    virtual std::unique_ptr<Scene> createSceneWithReleaseQueue(int32_t layerChildCapacity, int32_t layerCount,
                                                               int32_t sceneLayerIndex);
};
SceneFactory& getSceneFactory();
// Installs another factory (null: the default again); the previous one is deleted.
void setSceneFactory(std::unique_ptr<SceneFactory> factory);
// The second slot of the same interface (no default: null until one is installed).
SceneFactory* getSecondarySceneFactory();
void setSecondarySceneFactory(std::unique_ptr<SceneFactory> factory);

// The world matrix of a part of the model shown at `node`: the node's render matrix x the part's transform
// up to the model root at the view's node-animation time and range.
Matrix4 partWorldMatrix(const SceneNode& node, const ModelPart& part, float time, float rangeStart, float rangeEnd);

// The world-space box of a box under a matrix (the eight corners' bounds); empty stays empty.
Box3 transformBox(const Box3& box, const Matrix4& m);

} // namespace ql
