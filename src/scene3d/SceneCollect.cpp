#include <algorithm>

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

} // namespace ql
