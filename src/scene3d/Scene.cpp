/*
 * Keeps the register of a 3-D scene's nodes and drives their per-frame work: model updates,
 * transforms, visibility and projected polygons. Nodes are held as plain pointers in scene-wide
 * lists and again in per-layer lists, while the layers belong to the scene. In a frame,
 * updateModels comes before updateTransforms, which refreshes the culling boxes that
 * collectVisibleNodes then tests. The culling index is a pair of parallel arrays, with each node
 * remembering its own position in them.
 */
#include "scene3d/Scene.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "scene3d/Camera.h"
#include "scene3d/Visibility.h"

namespace ql {

namespace {
// Searches from the back and fills the gap with the last element, so removal does not keep the
// order: taking B from A, B, C, D leaves A, D, C. One occurrence goes per call, and a node that is
// not there changes nothing.
void sceneRemoveLast(std::vector<SceneNode*>& list, SceneNode* node) {
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == node) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}
} // namespace

Matrix4 partWorldMatrix(const SceneNode& node, const ModelPart& part, float time, float rangeStart, float rangeEnd) {
    // The part's own transform at the given time acts first, then the node's render matrix.
    return node.renderMatrix * matrixOfTransform(partTransform(part, nullptr, time, rangeStart, rangeEnd));
}

Box3 transformBox(const Box3& box, const Matrix4& m) {
    // An empty box has no real corners to carry over, so it stays as it is.
    if (box.isEmpty()) {
        return box;
    }
    Box3 out = Box3::empty();
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the corner: i = 5 takes maxX, minY and maxZ. All eight are
        // needed, because a rotation can make any of them the new extreme. The result is again
        // axis-aligned, so it can be larger than the turned box.
        const Vector3 p = m.transformPoint({(i & 1) ? box.maxX : box.minX, (i & 2) ? box.maxY : box.minY,
                                            (i & 4) ? box.maxZ : box.minZ});
        out.minX = std::min(out.minX, p.x);
        out.minY = std::min(out.minY, p.y);
        out.minZ = std::min(out.minZ, p.z);
        out.maxX = std::max(out.maxX, p.x);
        out.maxY = std::max(out.maxY, p.y);
        out.maxZ = std::max(out.maxZ, p.z);
    }
    return out;
}

Scene::Scene() {
    reset();
    addDefaultPasses();
}

// Empties the lists but keeps the layers, and deletes no node.
void Scene::clearNodeLists() {
    nodes.clear();
    overlayNodes.clear();
    updatableNodes.clear();
    boneAttachedNodes.clear();
    rootNodes.clear();
    culledNodes.clear();
    culledBounds.clear();
    for (auto& layer : layers) {
        layer->layerNodes.clear();
        layer->layerRoots.clear();
    }
}

void Scene::reset() {
    clearNodeLists();
    layers.clear();
    // A reset scene starts with one default layer.
    layers.push_back(std::make_unique<SceneLayer>());
    viewMatrix = Matrix4::identity();
    projectionMatrix = Matrix4::identity();
    alternateViewMatrix = Matrix4::identity();
    alternateProjectionMatrix = Matrix4::identity();
    overlayLayers.clear();
    ownedLayers_.clear();
    layerValues.clear();
    sceneLayerIndex = -1;
    useAlternateCamera = false;
    treeTraversal = false;
    initialised = true;
    spriteScene.reset();
    camera = nullptr;
    maxSpriteLayer = 0;
    passesFinalized = false;
}

// Reports and answers, but stops nothing by itself: addNode is the caller here that turns back on
// false, the others go on after the report.
bool Scene::checkInitialised(const char* operation) const {
    if (!initialised) {
        reportError((std::string("scene: ") + operation + " on a scene that was not reset").c_str(), true);
    }
    return initialised;
}

// Finds or creates, so the caller gets a layer in any case, and merely asking for an unknown id
// adds one. New layers go to the end, which makes the order of first use the order in which
// collectVisibleNodes walks them.
SceneLayer& Scene::layerOf(int32_t id) {
    for (const auto& layer : layers) {
        // Ids are compared by their low 8 bits as signed values, so 255 finds the layer with id -1
        // and 256 the one with id 0.
        if (static_cast<int8_t>(layer->id) == static_cast<int8_t>(id)) {
            return *layer;
        }
    }
    layers.push_back(std::make_unique<SceneLayer>());
    layers.back()->id = id;
    return *layers.back();
}

void Scene::addNode(SceneNode* node) {
    if (!checkInitialised("addNode")) return; // refused: an unready scene keeps no node it could outlive
    nodes.push_back(node);
    layerOf(node->layer).layerNodes.push_back(node);
}

void Scene::removeNode(SceneNode* node) {
    checkInitialised("removeNode");
    // The layer is found through node->layer, so that field must still name the layer the node was
    // listed in.
    sceneRemoveLast(layerOf(node->layer).layerNodes, node);
    sceneRemoveLast(nodes, node);
}

// Goes through every layer instead of relying on node->layer, and creates none on the way. Root,
// updatable, bone-attached and culling lists are not touched.
void Scene::forgetNode(SceneNode* node) {
    for (const auto& layer : layers) {
        if (layer) sceneRemoveLast(layer->layerNodes, node);
    }
    sceneRemoveLast(nodes, node);
}

void Scene::addRoot(SceneNode* node) {
    checkInitialised("addRoot");
    rootNodes.push_back(node);
    layerOf(node->layer).layerRoots.push_back(node);
}

void Scene::removeRoot(SceneNode* node) {
    checkInitialised("removeRoot");
    sceneRemoveLast(rootNodes, node);
    sceneRemoveLast(layerOf(node->layer).layerRoots, node);
}

void Scene::addUpdatable(SceneNode* node) {
    checkInitialised("addUpdatable");
    updatableNodes.push_back(node);
}

void Scene::removeUpdatable(SceneNode* node) {
    checkInitialised("removeUpdatable");
    sceneRemoveLast(updatableNodes, node);
}

void Scene::addBoneAttached(SceneNode* node) {
    checkInitialised("addBoneAttached");
    boneAttachedNodes.push_back(node);
}

void Scene::removeBoneAttached(SceneNode* node) {
    checkInitialised("removeBoneAttached");
    sceneRemoveLast(boneAttachedNodes, node);
}

void Scene::addCulled(SceneNode* node) {
    checkInitialised("addCulled");
    if (node->view == nullptr) {
        reportError("scene: a culled node needs a model view", true);
    }
    // The world matrix has to be current before the box below is taken through it.
    node->updateTransform(false);
    // The size before the push is the position the node is about to get. culledNodes and
    // culledBounds must grow and shrink together, as this one index serves both.
    node->cullIndex = static_cast<int32_t>(culledNodes.size());
    culledNodes.push_back(node);
    culledBounds.push_back(transformBox(node->localBounds, node->worldMatrix));
}

void Scene::removeCulled(SceneNode* node) {
    checkInitialised("removeCulled");
    const int32_t index = node->cullIndex;
    // Comparing the stored pointer catches an index left over from before the lists were cleared,
    // which could now belong to another node.
    if (index < 0 || static_cast<size_t>(index) >= culledNodes.size() || culledNodes[size_t(index)] != node) {
        reportError("scene: the node is not in the culling index", true);
        return;
    }
    // The last node and its box move into the gap: removing A from A, B, C leaves C, B, and C's
    // cullIndex becomes 0.
    culledNodes[size_t(index)] = culledNodes.back();
    culledBounds[size_t(index)] = culledBounds.back();
    culledNodes[size_t(index)]->cullIndex = index;
    culledNodes.pop_back();
    culledBounds.pop_back();
    // Has to come after the cullIndex write above: when the node is itself the last one, that
    // write goes to this same node. A negative index keeps it out of the frustum test and makes a
    // second removal fail the check.
    node->cullIndex = -2;
}

void Scene::moveNodeToLayer(SceneNode* node, int32_t newLayer) {
    checkInitialised("moveNodeToLayer");
    SceneLayer& from = layerOf(node->layer);
    // This call may append a layer, but from stays valid because the layers are held by
    // unique_ptr.
    SceneLayer& to = layerOf(newLayer);
    sceneRemoveLast(from.layerNodes, node);
    // node->layer is only read here, so the caller has to set it to the new layer, and only after
    // this call, since it names the old one.
    to.layerNodes.push_back(node);
    if (node->parent == nullptr) {
        sceneRemoveLast(from.layerRoots, node);
        to.layerRoots.push_back(node);
    }
}

void Scene::updateModels(float dt) {
    // The loop goes by index and reads the size again each time, so a node appended during
    // updateModels neither breaks it nor misses its update.
    for (size_t i = 0; i < updatableNodes.size(); ++i) {
        updatableNodes[i]->updateModels(dt);
    }
    // Done after the model loop, when the models these nodes may hang on have already advanced.
    for (SceneNode* node : boneAttachedNodes) {
        node->invalidate();
    }
}

// Roots first, boxes second: the boxes read worldMatrix, and in the other order culling would work
// with the positions of the previous update.
void Scene::updateTransforms() {
    for (const auto& layer : layers) {
        for (SceneNode* root : layer->layerRoots) {
            root->updateTransform(true);
        }
    }
    // The culling index follows the nodes that moved: each box again through its node's world matrix.
    for (size_t i = 0; i < culledNodes.size() && i < culledBounds.size(); ++i) {
        if (culledNodes[i] != nullptr) culledBounds[i] = transformBox(culledNodes[i]->localBounds, culledNodes[i]->worldMatrix);
    }
}

// Without a camera the answer is false, here and in the two tests below.
bool Scene::containsPoint(const Vector3& p) const {
    return camera != nullptr && camera->containsPoint(p);
}

bool Scene::containsPointWithMargin(const Vector3& p, float margin) const {
    return camera != nullptr && camera->containsPointWithMargin(p, margin);
}

bool Scene::intersectsBox(const Vector3& min, const Vector3& max) const {
    return camera != nullptr && camera->intersectsBox(min, max);
}

bool Scene::boxPassesFrustum(const Box3& worldBox, const std::array<Plane3, 6>& planes) {
    Box3 box = worldBox;
    if (flipWorldY) {
        // Negating y swaps the ends, so the old maximum gives the new minimum: 2..5 becomes
        // -5..-2.
        box.minY = -worldBox.maxY;
        box.maxY = -worldBox.minY;
    }
    return boxInsidePlanes(box, planes.data(), planes.size());
}

// Appends to out without clearing it and answers how many nodes this call added. The optional draw
// callback runs at once for each node taken, in walking order.
size_t Scene::collectVisibleNodes(const Matrix4& viewProjection, std::vector<SceneNode*>& out, bool frustumCull,
                                  const std::function<void(SceneNode&, SceneLayer&)>& draw) {
    const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(viewProjection);
    const size_t before = out.size();
    const auto consider = [&](SceneNode& node, SceneLayer& layer) {
        if (node.view == nullptr) {
            return;
        }
        // A node without a valid place in the culling index is taken without a frustum test.
        if (frustumCull && node.cullIndex >= 0 && static_cast<size_t>(node.cullIndex) < culledBounds.size() &&
            !boxPassesFrustum(culledBounds[size_t(node.cullIndex)], planes)) {
            return;
        }
        out.push_back(&node);
        if (draw) {
            draw(node, layer);
        }
    };
    for (const auto& layer : layers) {
        if (treeTraversal) {
            // Depth first, node before children; a node deeper than the scene has nodes is a loop.
            std::vector<std::pair<SceneNode*, size_t>> stack;
            // Pushed in reverse, so that the stack gives the first root back first; the children
            // below follow the same rule.
            for (auto it = layer->layerRoots.rbegin(); it != layer->layerRoots.rend(); ++it) {
                stack.push_back({*it, 0});
            }
            while (!stack.empty()) {
                auto [node, depth] = stack.back();
                stack.pop_back();
                // A hidden node is dropped together with everything below it. The depth limit ends
                // the walk when children lead back to an ancestor.
                if (!node->isVisible() || depth > nodes.size() + 1) {
                    continue;
                }
                consider(*node, *layer);
                // The children are pushed even if consider left the node out, so a parent outside
                // the frustum does not hide a child inside it.
                for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
                    stack.push_back({*it, depth + 1});
                }
            }
        } else {
            for (SceneNode* node : layer->layerNodes) {
                if (node->isVisible()) {
                    consider(*node, *layer);
                }
            }
        }
    }
    return out.size() - before;
}

Matrix4 Scene::projectedPolygonMatrix(const TransformTRS& transform, float scale) const {
    // Only the translation is flipped here; the flag itself goes to drawProjectedPoints along with
    // the points.
    Vector3 translation = transform.translation;
    if (flipWorldY) {
        translation.y = -translation.y;
    }
    // Read from the right: the uniform scale acts first, then the polygon's own transform, the
    // view and the projection.
    return projectionMatrix * viewMatrix * Matrix4::fromRotationScale(translation, transform.rotation, transform.scale) *
           Matrix4::fromUniformScale(scale);
}

bool Scene::drawProjectedPolygonPacked(BatchRenderer& renderer, int n, const Vector3* points, const uint32_t* packed,
                                       const TransformTRS& transform, const std::shared_ptr<GpuTexture>& texture,
                                       uint32_t flags, const PolygonColour& colour, float scale) const {
    return drawProjectedPoints(renderer, projectedPolygonMatrix(transform, scale), points, packed, n, texture, flags,
                               colour, flipWorldY);
}

bool Scene::drawProjectedPolygon(BatchRenderer& renderer, int n, const Vector3* points, const float* uvPairs,
                                 const TransformTRS& transform, const std::shared_ptr<GpuTexture>& texture,
                                 uint32_t flags, const PolygonColour& colour, float scale) const {
    // Tested before the words are packed, because the array below has room for kMaxProjectedPoints
    // only.
    if (n > kMaxProjectedPoints) {
        return drawProjectedPoints(renderer, Matrix4(), points, nullptr, n, texture, flags, colour, flipWorldY);
    }
    if (uvPairs == nullptr || n < 0) {
        return false;
    }
    std::array<uint32_t, kMaxProjectedPoints> words{};
    for (int i = 0; i < n; ++i) {
        // uvPairs holds two floats per point, so point 3 reads elements 6 and 7.
        words[static_cast<size_t>(i)] = packPolygonUv(uvPairs[2 * i], uvPairs[2 * i + 1]);
    }
    return drawProjectedPolygonPacked(renderer, n, points, words.data(), transform, texture, flags, colour, scale);
}

// uvPairs carries no length of its own and must hold at least twice as many floats as there are
// points.
bool Scene::drawProjectedPolygon(BatchRenderer& renderer, const std::vector<Vector3>& points, const float* uvPairs,
                                 const TransformTRS& transform, const std::shared_ptr<GpuTexture>& texture,
                                 uint32_t flags, const PolygonColour& colour, float scale) const {
    return drawProjectedPolygon(renderer, static_cast<int>(points.size()), points.data(), uvPairs, transform, texture,
                                flags, colour, scale);
}

} // namespace ql
