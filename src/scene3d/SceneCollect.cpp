/*
 * Queues scene nodes into draw lists for ordinary passes, for shadow casters and for fitting a
 * light's camera. A pass first writes its matrices and lights into the draw parameters, then takes
 * frustum planes from them, walks the nodes as a tree or as flat lists, and sorts at the end.
 * Nodes with a cullIndex are tested whole against culledBounds, and the list's own cullEnabled is
 * turned off while they are drawn. That switch belongs to the list and is changed along the way,
 * so the collectors put it back before they return. Their results count nodes, not parts.
 */
#include <algorithm>
#include <limits>

#include "core/Log.h"
#include "render/DrawList.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/SceneSprite.h"
#include "scene3d/Camera.h"
#include "scene3d/Visibility.h"

namespace ql {

void Scene::addOverlayNode(SceneNode* node) {
    if (!checkInitialised("addOverlayNode")) return;
    // No check for duplicates: a node added twice is held twice and needs two removals.
    overlayNodes.push_back(node);
}

void Scene::removeOverlayNode(SceneNode* node) {
    if (!checkInitialised("removeOverlayNode")) return;
    for (size_t i = overlayNodes.size(); i-- > 0;) {
        if (overlayNodes[i] == node) {
            // The last entry fills the gap, so removal does not keep the order: taking A from A,
            // B, C leaves C, B.
            overlayNodes[i] = overlayNodes.back();
            overlayNodes.pop_back();
            return;
        }
    }
}

// Overrides in the pass win over the scene's own view, projection and parameters. The parameters
// are written in place, so a later pass using the same object replaces these values. Null means
// there is nothing to draw with, and the collectors then return 0.
ViewDrawState* Scene::preparePass(const ScenePass& pass) {
    const Matrix4& view = pass.viewOverride != nullptr ? *pass.viewOverride : passViewMatrix();
    const Matrix4& projection = pass.projectionOverride != nullptr ? *pass.projectionOverride : passProjectionMatrix();
    ViewDrawState* params = pass.drawParamsOverride != nullptr ? pass.drawParamsOverride : defaultDrawParams();
    if (params == nullptr) return nullptr;
    // A point goes through the view first and the projection second, so the order of the factors
    // matters.
    params->viewProjection = projection * view;
    params->view = view;
    params->shadowMatrix = pass.passMatrix;
    params->lightMatrices = pass.lightMatrices;
    for (size_t i = 0; i < pass.lightValues.size(); ++i) params->lightWords[i] = pass.lightValues[i];
    // Word 4 holds the light count, kept within 0 to 4: a count of 7 is stored as 4 and -1 as 0.
    // It is written after the values so that they cannot replace it.
    params->lightWords[4] = std::clamp(pass.lightCount, 0, 4);
    params->passIndex = pass.passId;
    return params;
}

// Draws one node with its view's colour combined with the pass colour. The return value says
// whether the model queued something, and the same value drives both the drawnNodes list and the
// drawnThisFrame mark.
bool Scene::drawPassNode(SceneNode& node, DrawList& list, ViewDrawState& params, const ScenePass& pass) {
    if (node.view == nullptr) return false;
    ColorTransform combined;
    uint32_t flags = 0;
    ColorTransform::concat(combined, node.view->colour, pass.colorTransform, flags);
    const bool queued = node.view->drawModel(node.renderMatrix, list, params, &combined);
    if (queued && pass.drawnNodes != nullptr) pass.drawnNodes->push_back(&node);
    if (pass.markDrawn) node.drawnThisFrame = queued;
    return queued;
}

size_t Scene::collectPass(const ScenePass& pass) {
    ViewDrawState* params = preparePass(pass);
    if (params == nullptr) return 0;
    // Hidden and culled nodes never reach drawPassNode, so their marks from an earlier pass have
    // to be cleared here first.
    if (pass.markDrawn) {
        for (SceneNode* node : nodes) {
            if (node != nullptr) node->drawnThisFrame = false;
        }
    }
    const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(params->viewProjection);
    size_t drawn = 0;
    // Each list used keeps its culling switch for after the pass.
    std::vector<std::pair<DrawList*, bool>> used;
    // Layers may share a list, and an override sends every layer to the same one. The switch is
    // therefore saved only the first time a list is seen; saving it again could record a value
    // this pass had already changed. Only the tree walk sets the switch here, since the flat walk
    // sets it node by node.
    const auto listOf = [&](SceneLayer& layer) -> DrawList* {
        DrawList* list = pass.drawListOverride != nullptr ? pass.drawListOverride : layer.drawList;
        if (list != nullptr &&
            std::none_of(used.begin(), used.end(), [list](const auto& entry) { return entry.first == list; })) {
            used.push_back({list, list->cullEnabled});
            if (treeTraversal) list->cullEnabled = pass.listCulling;
        }
        return list;
    };
    // A cullIndex that is negative or past the end of culledBounds means there is no stored box to
    // test.
    const auto tested = [&](const SceneNode& node) {
        return node.cullIndex >= 0 && static_cast<size_t>(node.cullIndex) < culledBounds.size();
    };
    const auto passes = [&](const SceneNode& node) {
        return boxPassesFrustum(culledBounds[static_cast<size_t>(node.cullIndex)], planes);
    };
    for (const auto& layer : layers) {
        DrawList* list = listOf(*layer);
        if (list == nullptr) continue;
        if (treeTraversal) {
            std::vector<std::pair<SceneNode*, size_t>> stack;
            // Pushed in reverse so that the stack pops roots, and children below, in their stored
            // order.
            for (auto it = layer->layerRoots.rbegin(); it != layer->layerRoots.rend(); ++it) stack.push_back({*it, 0});
            while (!stack.empty()) {
                auto [node, depth] = stack.back();
                stack.pop_back();
                // A hidden node drops its whole subtree, because its children are not pushed. The
                // depth limit ends the walk if parent links ever form a loop: no real path is
                // longer than the number of nodes.
                if (node == nullptr || !node->isVisible() || depth > nodes.size() + 1) continue;
                if (node->view != nullptr) {
                    if (list->cullEnabled && tested(*node)) {
                        // The whole node is judged by its stored box, so culling by part is off
                        // for this one draw and on again before the next node.
                        list->cullEnabled = false;
                        if (!pass.frustumCull || passes(*node)) drawn += drawPassNode(*node, *list, *params, pass) ? 1 : 0;
                        list->cullEnabled = true;
                    } else {
                        drawn += drawPassNode(*node, *list, *params, pass) ? 1 : 0;
                    }
                }
                // Reached for a culled node too: its box says nothing about its children, which
                // are tested for themselves.
                for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({*it, depth + 1});
            }
        } else {
            const bool kept = list->cullEnabled;
            for (SceneNode* node : layer->layerNodes) {
                if (node == nullptr || !node->isVisible() || node->view == nullptr) continue;
                if (pass.listCulling && pass.frustumCull && tested(*node) && !passes(*node)) continue;
                // Only a node with cullIndex -1 leaves culling to the list; others were either
                // tested above or are drawn without a test.
                list->cullEnabled = node->cullIndex == -1 ? pass.listCulling : false;
                drawn += drawPassNode(*node, *list, *params, pass) ? 1 : 0;
            }
            list->cullEnabled = kept;
        }
    }
    // Sorting waits until every layer has queued, so a list shared by layers is sorted once with
    // their items together.
    for (const auto& [list, kept] : used) {
        list->sort();
        list->cullEnabled = kept;
    }
    return drawn;
}

// Follows the flat walk of collectPass for nodes picked by the caller. The target is the drawList
// argument; the list override in the pass is not used here.
size_t Scene::collectList(const ScenePass& pass, SceneNode* const* list, size_t count, DrawList& drawList) {
    ViewDrawState* params = preparePass(pass);
    if (params == nullptr || list == nullptr) return 0;
    const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(params->viewProjection);
    const bool kept = drawList.cullEnabled;
    size_t drawn = 0;
    for (size_t i = 0; i < count; ++i) {
        SceneNode* node = list[i];
        if (node == nullptr || !node->isVisible() || node->view == nullptr) continue;
        const bool tested = node->cullIndex >= 0 && static_cast<size_t>(node->cullIndex) < culledBounds.size();
        if (pass.listCulling && pass.frustumCull && tested &&
            !boxPassesFrustum(culledBounds[static_cast<size_t>(node->cullIndex)], planes)) {
            continue;
        }
        drawList.cullEnabled = node->cullIndex == -1 ? pass.listCulling : false;
        drawn += drawPassNode(*node, drawList, *params, pass) ? 1 : 0;
    }
    drawList.cullEnabled = kept;
    drawList.sort();
    return drawn;
}

// The matrix does not move the camera: through preparePass it becomes the shadow matrix and the
// first light matrix, while the nodes are culled by the view-projection.
size_t Scene::collectForMatrix(const Matrix4& matrix, int32_t passId, const ColorTransform& colour,
                               std::vector<SceneNode*>* drawnNodes) {
    ScenePass pass;
    pass.colorTransform = colour;
    pass.passId = passId;
    pass.drawnNodes = drawnNodes;
    pass.passMatrix = matrix;
    pass.lightMatrices[0] = matrix;
    return collectPass(pass);
}

void Scene::drawnTreeNodes(std::vector<SceneNode*>& out) const {
    std::vector<std::pair<SceneNode*, size_t>> stack;
    for (auto it = rootNodes.rbegin(); it != rootNodes.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (node == nullptr || !node->isVisible() || depth > nodes.size() + 1) continue;
        // A node without the flag is left out but its children are still visited; only an
        // invisible node cuts off what lies below it.
        if ((node->flags & SceneNode::kDrawn) != 0) out.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
}

namespace {

// A culling box as the pass planes see it (y mirrored when the world is flipped).
Box3 sceneCollectCullBox(const Box3& box) {
    if (!flipWorldY || box.isEmpty()) return box;
    Box3 mirrored = box;
    // Negating y swaps the ends: a box from 2 to 5 becomes -5 to -2, so the old maximum gives the
    // new minimum.
    mirrored.minY = -box.maxY;
    mirrored.maxY = -box.minY;
    return mirrored;
}

// A true result also promises a non-null view, which callers rely on when they dereference it.
bool sceneCollectIsCaster(const SceneNode* node) {
    return node != nullptr && node->view != nullptr && (node->flags & SceneNode::kDrawn) != 0;
}

} // namespace

DrawList* Scene::defaultShadowList() { return sprite != nullptr ? &sprite->shadowList : nullptr; }

size_t Scene::collectCastersForCamera(const Matrix4& matrix, std::vector<SceneNode*>* drawnNodes, ViewDrawState* params,
                                      bool cull) {
    DrawList* list = defaultShadowList();
    return list != nullptr ? collectCastersForCamera(matrix, drawnNodes, *list, params, cull) : 0;
}

// Without a default shadow list this returns 0 and leaves the result matrix unwritten.
size_t Scene::fitShadowCamera(const Vector3 (&corners)[8], const Vector3& lightDirection, Matrix4& result,
                              std::vector<SceneNode*>* drawnNodes, ViewDrawState* params) {
    DrawList* list = defaultShadowList();
    return list != nullptr ? fitShadowCamera(corners, lightDirection, result, drawnNodes, *list, params) : 0;
}

// Draws the casters for a finished view-projection matrix. Only viewProjection is replaced in the
// parameters; their other fields keep what they held. No colour transform is passed.
size_t Scene::collectCastersForCamera(const Matrix4& matrix, std::vector<SceneNode*>* drawnNodes, DrawList& list,
                                      ViewDrawState* params, bool cull) {
    ViewDrawState* p = params != nullptr ? params : defaultShadowParams();
    if (p == nullptr) return 0;
    p->viewProjection = matrix;
    const bool kept = list.cullEnabled;
    list.cullEnabled = cull;
    size_t drawn = 0;
    const auto draw = [&](SceneNode& node) {
        if (!sceneCollectIsCaster(&node)) return;
        if (node.view->drawModel(node.renderMatrix, list, *p, nullptr)) {
            ++drawn;
            if (drawnNodes != nullptr) drawnNodes->push_back(&node);
        }
    };
    if (treeTraversal) {
        std::vector<SceneNode*> found;
        drawnTreeNodes(found);
        for (SceneNode* node : found) draw(*node);
    } else {
        // With culling on, the flat path has two halves: nodes with stored boxes are tested whole
        // here, and those with cullIndex -1 follow below with culling by part. With culling off
        // this half is skipped and the second takes every node, so none is drawn twice.
        if (!culledNodes.empty() && cull) {
            const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(matrix);
            list.cullEnabled = false;
            for (size_t i = 0; i < culledNodes.size() && i < culledBounds.size(); ++i) {
                if (culledNodes[i] != nullptr && boxPassesFrustum(sceneCollectCullBox(culledBounds[i]), planes)) {
                    draw(*culledNodes[i]);
                }
            }
            // Back on for the second half; this branch runs only when cull is true.
            list.cullEnabled = true;
        }
        // When culledNodes already holds as many nodes as the scene, none is left for the second
        // half and the scan is saved.
        if (!cull || nodes.size() > culledNodes.size()) {
            for (SceneNode* node : nodes) {
                if (node != nullptr && (!cull || node->cullIndex == -1)) draw(*node);
            }
        }
    }
    list.sort();
    list.cullEnabled = kept;
    return drawn;
}

// Fits an orthographic light camera in two steps. The casters are first found and queued under a
// wide fit around the eight corners, then the fit is narrowed to where casters and corners
// overlap, and the parts already queued are given the new matrix.
size_t Scene::fitShadowCamera(const Vector3 (&corners)[8], const Vector3& lightDirection, Matrix4& result,
                              std::vector<SceneNode*>* drawnNodes, DrawList& list, ViewDrawState* params) {
    ViewDrawState* p = params != nullptr ? params : defaultShadowParams();
    if (p == nullptr) return 0;
    const bool kept = list.cullEnabled;
    list.cullEnabled = false;
    // Marks where this call's items begin, so that items queued earlier by others keep their
    // matrices.
    const size_t firstBefore = list.items().size(), secondBefore = list.secondItems().size();
    std::vector<SceneNode*> candidates;
    if (treeTraversal) {
        drawnTreeNodes(candidates);
    } else {
        for (SceneNode* node : nodes) {
            if (sceneCollectIsCaster(node) && node->isVisible()) candidates.push_back(node);
        }
    }
    Vector3 centre;
    // The factor 0.125 is one eighth, which makes the sum the mean of the eight corners.
    for (const Vector3& corner : corners) centre = centre + corner * 0.125f;
    const Matrix4 lightView = Matrix4::lookAt(centre, centre + lightDirection, Vector3{0.0f, 0.0f, 1.0f});
    Box3 cornerBox = Box3::empty();
    for (const Vector3& corner : corners) cornerBox.extend(lightView.transformPoint(corner));
    // The light's eye sits at the centre, so the depth reaches 2000 units to both sides and takes
    // in casters well outside the corners along the light.
    const Matrix4 first = Matrix4::orthographic(cornerBox.minX, cornerBox.maxX, cornerBox.minY, cornerBox.maxY, -2000.0f, 2000.0f);
    p->viewProjection = first * lightView;
    const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(p->viewProjection);
    Box3 casters = Box3::empty();
    size_t drawn = 0;
    const auto noteDrawn = [&](SceneNode& node) {
        ++drawn;
        if (drawnNodes != nullptr) drawnNodes->push_back(&node);
    };
    // The culled nodes by their world boxes; each is drawn here only, not again part by part below.
    for (size_t i = 0; i < culledNodes.size() && i < culledBounds.size(); ++i) {
        SceneNode* node = culledNodes[i];
        if (!sceneCollectIsCaster(node) || !boxPassesFrustum(sceneCollectCullBox(culledBounds[i]), planes)) continue;
        culledBounds[i].extendByTransformedBox(lightView, casters);
        if (node->view->drawModel(node->renderMatrix, list, *p, nullptr)) noteDrawn(*node);
    }
    // The others part by part, each part by its posed skin box when it has one.
    for (SceneNode* node : candidates) {
        if (node->cullIndex >= 0) continue;
        ModelView& view = *node->view;
        ModelDrawList& parts = view.drawList;
        if (parts.parts.empty()) continue;
        // submitPart queues pointers to these states, so the vector must have its full size before
        // the first part is queued; growing it later could move them.
        if (view.partStates.size() != parts.parts.size()) view.partStates.resize(parts.parts.size());
        bool any = false;
        for (size_t i = 0; i < parts.partCount(); ++i) {
            const Mesh* mesh = parts.getMesh(i);
            if (mesh == nullptr || !parts.isVisible(i)) continue;
            PartState& state = view.partStates[i];
            // Set before the visibility test and the submission, which both read the part's matrix
            // from the state.
            state.matrix = view.partMatrix(node->renderMatrix, i);
            const Box3* skinBox = parts.getSkinBinding(i) != nullptr ? &parts.parts[i].skinBounds : nullptr;
            if (!partVisibleForCamera(list, *mesh, skinBox, *p, state, nullptr)) continue;
            if (!submitPart(list, *mesh, nullptr, *p, state, nullptr, true, 0, false, nullptr)) continue;
            any = true;
            // The same choice as in partVisibleForCamera, so the fit grows by the box that passed
            // the test.
            const Box3& local = skinBox != nullptr && !skinBox->isEmpty() ? *skinBox : mesh->bounds();
            local.extendByTransformedBox(lightView * state.matrix, casters);
        }
        if (any) noteDrawn(*node);
    }
    // Narrowed to the casters inside the corners' box; with no caster there (or none at all) the first fit
    // stays, so the light never gets an empty box.
    Matrix4 fit = p->viewProjection;
    // The overlap in light space: casters from -30 to 10 and corners from -20 to 20 give left -20
    // and right 10.
    const float left = std::max(casters.minX, cornerBox.minX), right = std::min(casters.maxX, cornerBox.maxX);
    const float bottom = std::max(casters.minY, cornerBox.minY), top = std::min(casters.maxY, cornerBox.maxY);
    if (!casters.isEmpty() && left < right && bottom < top) {
        fit = Matrix4::orthographic(left, right, bottom, top, -500.0f, 500.0f) * lightView;
        // The queued parts were placed under the first fit: their pass matrices follow the final one.
        for (auto [items, from] : {std::pair{&list.items(), firstBefore}, std::pair{&list.secondItems(), secondBefore}}) {
            for (size_t i = from; i < items->size(); ++i) {
                // submitPart stores the part's state in sortRef. A part with several sub-meshes
                // comes up once for each, which only writes the same matrix again.
                if (auto* state = static_cast<PartState*>(const_cast<void*>((*items)[i].sortRef))) state->writePassMatrix(fit);
            }
        }
    }
    // The parameters and the caller's result end with the same matrix, the one the queued parts
    // now carry.
    p->viewProjection = fit;
    result = fit;
    list.sort();
    list.cullEnabled = kept;
    return drawn;
}

} // namespace ql
