#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "models/PartKeyframes.h"
#include "scene3d/ModelHolder.h"

// The container scene nodes attach to: every attached node, the roots, the nodes of each layer, the
// updatable nodes (animated views), the nodes hanging on a parent's bone, and a culling index of world boxes.
// Once a frame it advances the models and recomputes the transforms; per pass it collects the visible nodes
// for the draw lists. Registry operations report an error on a scene that was not reset and go on. Adding
// appends; removing takes the last occurrence and moves the last element into its place. Main thread.

namespace ql {

struct SceneLayer {
    int32_t id = 0;
    std::vector<SceneNode*> layerNodes;
    std::vector<SceneNode*> layerRoots;
};

class Scene {
public:
    Scene();
    virtual ~Scene() = default;
    // Identity matrices, empty lists, one layer of id 0, initialised.
    void reset();

    void addNode(SceneNode* node);
    void removeNode(SceneNode* node);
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
};

// The world matrix of a part of the model shown at `node`: the node's render matrix x the part's transform
// up to the model root at the view's node-animation time and range.
Matrix4 partWorldMatrix(const SceneNode& node, const ModelPart& part, float time, float rangeStart, float rangeEnd);

// The world-space box of a box under a matrix (the eight corners' bounds); empty stays empty.
Box3 transformBox(const Box3& box, const Matrix4& m);

} // namespace ql
