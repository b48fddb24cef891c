#include <algorithm>
#include <limits>

#include "core/Log.h"
#include "render/DrawList.h"
#include "scene3d/Scene.h"
#include "scene3d/Visibility.h"

namespace ql {

void Scene::addOverlayNode(SceneNode* node) {
    if (!checkInitialised("addOverlayNode")) return;
    overlayNodes.push_back(node);
}

void Scene::removeOverlayNode(SceneNode* node) {
    if (!checkInitialised("removeOverlayNode")) return;
    for (size_t i = overlayNodes.size(); i-- > 0;) {
        if (overlayNodes[i] == node) {
            overlayNodes[i] = overlayNodes.back();
            overlayNodes.pop_back();
            return;
        }
    }
}

ViewDrawState* Scene::preparePass(const ScenePass& pass) {
    const Matrix4& view = pass.viewOverride != nullptr ? *pass.viewOverride : passViewMatrix();
    const Matrix4& projection = pass.projectionOverride != nullptr ? *pass.projectionOverride : passProjectionMatrix();
    ViewDrawState* params = pass.drawParamsOverride != nullptr ? pass.drawParamsOverride : defaultDrawParams();
    if (params == nullptr) return nullptr;
    params->viewProjection = projection * view;
    params->view = view;
    params->shadowMatrix = pass.passMatrix;
    params->passIndex = pass.passId;
    return params;
}

bool Scene::drawPassNode(SceneNode& node, DrawList& list, ViewDrawState& params, const ScenePass& pass) {
    if (node.view == nullptr) return false;
    ColorTransform combined;
    uint32_t flags = 0;
    ColorTransform::concat(combined, node.view->colour, pass.colorTransform, flags);
    const bool queued = node.view->drawModel(node.renderMatrix, list, params, &combined, false);
    if (queued && pass.drawnNodes != nullptr) pass.drawnNodes->push_back(&node);
    return queued;
}

size_t Scene::collectPass(const ScenePass& pass) {
    ViewDrawState* params = preparePass(pass);
    if (params == nullptr) return 0;
    const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(params->viewProjection);
    size_t drawn = 0;
    // Each list used keeps its culling switch for after the pass.
    std::vector<std::pair<DrawList*, bool>> used;
    const auto listOf = [&](SceneLayer& layer) -> DrawList* {
        DrawList* list = pass.drawListOverride != nullptr ? pass.drawListOverride : layer.drawList;
        if (list != nullptr &&
            std::none_of(used.begin(), used.end(), [list](const auto& entry) { return entry.first == list; })) {
            used.push_back({list, list->cullEnabled});
            if (treeTraversal) list->cullEnabled = pass.listCulling;
        }
        return list;
    };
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
            for (auto it = layer->layerRoots.rbegin(); it != layer->layerRoots.rend(); ++it) stack.push_back({*it, 0});
            while (!stack.empty()) {
                auto [node, depth] = stack.back();
                stack.pop_back();
                if (node == nullptr || !node->isVisible() || depth > nodes.size() + 1) continue;
                if (node->view != nullptr) {
                    if (list->cullEnabled && tested(*node)) {
                        list->cullEnabled = false;
                        if (!pass.frustumCull || passes(*node)) drawn += drawPassNode(*node, *list, *params, pass) ? 1 : 0;
                        list->cullEnabled = true;
                    } else {
                        drawn += drawPassNode(*node, *list, *params, pass) ? 1 : 0;
                    }
                }
                for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({*it, depth + 1});
            }
        } else {
            const bool kept = list->cullEnabled;
            for (SceneNode* node : layer->layerNodes) {
                if (node == nullptr || !node->isVisible() || node->view == nullptr) continue;
                if (pass.listCulling && pass.frustumCull && tested(*node) && !passes(*node)) continue;
                list->cullEnabled = node->cullIndex == -1 ? pass.listCulling : false;
                drawn += drawPassNode(*node, *list, *params, pass) ? 1 : 0;
            }
            list->cullEnabled = kept;
        }
    }
    for (const auto& [list, kept] : used) {
        list->sort();
        list->cullEnabled = kept;
    }
    return drawn;
}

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

bool Scene::partVisibleForCamera(const DrawList&, const Mesh& mesh, const Box3* skinBounds, const ViewDrawState& drawState,
                                 const PartState& part, Matrix4* out, float minProjectedSize) {
    const Matrix4 m = drawState.viewProjection * part.matrix;
    const Box3& box = skinBounds != nullptr ? *skinBounds : mesh.bounds();
    if (!boxInsideSidePlanes(box, m)) return false;
    if (minProjectedSize > 0.0f && projectedBoxSize(box, m) < minProjectedSize) return false;
    if (out != nullptr) *out = m;
    return true;
}

void Scene::drawnTreeNodes(std::vector<SceneNode*>& out) const {
    std::vector<std::pair<SceneNode*, size_t>> stack;
    for (auto it = rootNodes.rbegin(); it != rootNodes.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (node == nullptr || !node->isVisible() || depth > nodes.size() + 1) continue;
        if ((node->flags & SceneNode::kDrawn) != 0) out.push_back(node);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
}

size_t Scene::collectCastersForCamera(const Matrix4& matrix, std::vector<SceneNode*>* drawnNodes, DrawList& list,
                                      ViewDrawState* params, bool cull) {
    ViewDrawState* p = params != nullptr ? params : defaultShadowParams();
    if (p == nullptr) return 0;
    p->viewProjection = matrix;
    const bool kept = list.cullEnabled;
    list.cullEnabled = cull;
    size_t drawn = 0;
    const auto draw = [&](SceneNode& node) {
        if ((node.flags & SceneNode::kDrawn) == 0 || node.view == nullptr) return;
        if (node.view->drawModel(node.renderMatrix, list, *p, nullptr, false)) {
            ++drawn;
            if (drawnNodes != nullptr) drawnNodes->push_back(&node);
        }
    };
    if (treeTraversal) {
        std::vector<SceneNode*> found;
        drawnTreeNodes(found);
        for (SceneNode* node : found) draw(*node);
    } else {
        if (!culledNodes.empty() && cull) {
            const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(matrix);
            list.cullEnabled = false;
            for (size_t i = 0; i < culledNodes.size() && i < culledBounds.size(); ++i) {
                if (culledNodes[i] != nullptr && boxPassesFrustum(culledBounds[i], planes)) draw(*culledNodes[i]);
            }
            list.cullEnabled = true;
        }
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

size_t Scene::fitShadowCamera(const Vector3 (&corners)[8], const Vector3& lightDirection, Matrix4& result,
                              std::vector<SceneNode*>* drawnNodes, DrawList& list, ViewDrawState* params) {
    ViewDrawState* p = params != nullptr ? params : defaultShadowParams();
    if (p == nullptr) return 0;
    const bool kept = list.cullEnabled;
    list.cullEnabled = false;
    std::vector<SceneNode*> candidates;
    if (treeTraversal) {
        drawnTreeNodes(candidates);
    } else {
        for (SceneNode* node : nodes) {
            if (node != nullptr && node->isVisible() && (node->flags & SceneNode::kDrawn) != 0 && node->view != nullptr) {
                candidates.push_back(node);
            }
        }
    }
    Vector3 centre;
    for (const Vector3& corner : corners) centre = centre + corner * 0.125f;
    const Matrix4 lightView = Matrix4::lookAt(centre, centre + lightDirection, Vector3{0.0f, 0.0f, 1.0f});
    Box3 cornerBox = Box3::empty();
    for (const Vector3& corner : corners) cornerBox.extend(lightView.transformPoint(corner));
    const Matrix4 first = Matrix4::orthographic(cornerBox.minX, cornerBox.maxX, cornerBox.minY, cornerBox.maxY, -2000.0f, 2000.0f);
    p->viewProjection = first * lightView;
    const std::array<Plane3, 6> planes = frustumPlanesFromMatrix(p->viewProjection);
    Box3 casters = Box3::empty();
    size_t drawn = 0;
    const auto noteDrawn = [&](SceneNode& node) {
        ++drawn;
        if (drawnNodes != nullptr) drawnNodes->push_back(&node);
    };
    // The culled nodes by their world boxes.
    for (size_t i = 0; i < culledNodes.size() && i < culledBounds.size(); ++i) {
        SceneNode* node = culledNodes[i];
        if (node == nullptr || (node->flags & SceneNode::kDrawn) == 0 || node->view == nullptr ||
            !boxPassesFrustum(culledBounds[i], planes)) {
            continue;
        }
        casters.merge(transformBox(culledBounds[i], lightView));
        if (node->view->drawModel(node->renderMatrix, list, *p, nullptr, false)) noteDrawn(*node);
    }
    // The others part by part (a culled node was taken above already).
    for (SceneNode* node : candidates) {
        if (node->cullIndex >= 0 || node->view->drawList.parts.empty()) continue;
        ModelView& view = *node->view;
        if (view.partStates.size() != view.drawList.parts.size()) view.partStates.resize(view.drawList.parts.size());
        bool any = false;
        for (size_t i = 0; i < view.drawList.parts.size(); ++i) {
            DrawListPart& part = view.drawList.parts[i];
            if (!part.mesh) continue;
            PartState& state = view.partStates[i];
            state.matrix = node->renderMatrix * part.matrix;
            if (!partVisibleForCamera(list, *part.mesh, nullptr, *p, state, nullptr)) continue;
            Material* const* materials = part.materials.size() >= subMeshCount(*part.mesh) ? part.materials.data() : nullptr;
            submitPart(list, *part.mesh, *p, state, materials, true, 0, false, nullptr);
            if (part.mesh->bounds().isValid()) casters.merge(transformBox(part.mesh->bounds(), lightView * state.matrix));
            any = true;
        }
        if (any) noteDrawn(*node);
    }
    // Narrowed to the casters, within the corners' extent (the corners alone when nothing casts).
    float left = std::max(casters.minX, cornerBox.minX), right = std::min(casters.maxX, cornerBox.maxX);
    float bottom = std::max(casters.minY, cornerBox.minY), top = std::min(casters.maxY, cornerBox.maxY);
    if (!casters.isValid() || !(left < right) || !(bottom < top)) {
        left = cornerBox.minX;
        right = cornerBox.maxX;
        bottom = cornerBox.minY;
        top = cornerBox.maxY;
    }
    const Matrix4 second = Matrix4::orthographic(left, right, bottom, top, -500.0f, 500.0f);
    p->viewProjection = second * lightView;
    result = p->viewProjection;
    list.sort();
    list.cullEnabled = kept;
    return drawn;
}

} // namespace ql
