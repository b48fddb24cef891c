/*
 * Carries boxes upward in two steps: a visible part's mesh box goes through the part matrix into a
 * draw-list box, and that box goes through the node's render matrix into the caller's box. The
 * list, node and tree functions only grow the box they are given, so the caller must start it off.
 * A box is boxed again at each step, so under rotation the result can be larger than the drawn
 * shape. The screen hit test projects the same draw-list box.
 */
#include "scene3d/SceneBounds.h"

#include <algorithm>

#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {

namespace {

// Merges a box under a matrix; an empty box adds nothing (its corners are not points).
void sceneBoundsMergeUnder(Box3& box, const Box3& own, const Matrix4& m) {
    if (own.isValid()) box.merge(transformBox(own, m));
}

void sceneBoundsOfNode(Box3& box, const SceneNode& node, bool skipEmpty) {
    if (node.view == nullptr) return;
    const Box3 own = drawListBounds(node.view->drawList);
    if (skipEmpty && !own.isValid()) return;
    sceneBoundsMergeUnder(box, own, node.renderMatrix);
}

void sceneBoundsOfList(Box3& box, const std::vector<SceneNode*>& nodes, bool skipEmpty) {
    for (const SceneNode* node : nodes) {
        if (node != nullptr) sceneBoundsOfNode(box, *node, skipEmpty);
    }
}

} // namespace

Box3 drawListBounds(const ModelDrawList& list) {
    Box3 box = Box3::empty();
    for (const DrawListPart& part : list.parts) {
        if (part.visible && part.mesh != nullptr) sceneBoundsMergeUnder(box, part.mesh->bounds(), part.matrix);
    }
    return box;
}

void modelListBounds(Box3& box, const std::vector<SceneNode*>& nodes) { sceneBoundsOfList(box, nodes, true); }

void expandBoundsByNode(Box3& box, const SceneNode& node) { sceneBoundsOfNode(box, node, true); }

void modelListBoundsAll(Box3& box, const std::vector<SceneNode*>& nodes) { sceneBoundsOfList(box, nodes, false); }

void SceneNode::treeBounds(Box3& box) const {
    // Depth first with an explicit stack: a tree of any depth, each node once (setParent refuses loops).
    std::vector<const SceneNode*> pending{this};
    // The cap bounds the walk; nodes past the first million would add nothing to the box.
    size_t visited = 0;
    while (!pending.empty() && visited < 1000000) {
        const SceneNode* node = pending.back();
        pending.pop_back();
        ++visited;
        if (node->view != nullptr && !node->view->drawList.parts.empty()) {
            sceneBoundsMergeUnder(box, drawListBounds(node->view->drawList), node->renderMatrix);
        }
        // The local shared pointer keeps the model alive while its bounds component is read.
        if (const std::shared_ptr<RuntimeModel> held = node->model) {
            const auto* bounds = static_cast<const ModelBoundsComponent*>(held->findComponent(ModelBoundsComponent::kindHash()));
            if (bounds != nullptr && bounds->bounds != nullptr && !bounds->bounds->box.isEmpty()) {
                sceneBoundsMergeUnder(box, bounds->bounds->box, node->renderMatrix);
            }
        }
        // Children are pushed whether or not this node had anything to merge, so a bare group node
        // still passes its subtree on.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (*it != nullptr) pending.push_back(*it);
        }
    }
}

bool ModelView::hitTestScreen(const Camera*, const Matrix4& matrix, float x, float y, float width, float height) const {
    // Written as a negated comparison so that a NaN size is refused as well.
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    const Box3 box = drawListBounds(drawList);
    if (box.isEmpty() || !box.isValid()) return false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose max or min in x, y and z: corner 5 is maxX,
        // minY, maxZ.
        const Vector4 p = matrix.transformVector4Copy(Vector4{((corner & 1) ? box.maxX : box.minX) * uniformScale,
                                                              ((corner & 2) ? box.maxY : box.minY) * uniformScale,
                                                              ((corner & 4) ? box.maxZ : box.minZ) * uniformScale, 1.0f});
        // Dividing by a w of zero or less would give a meaningless screen point, so one such
        // corner makes the whole test miss.
        if (!(p.w > 0.0f)) return false;
        // Maps -1..1 to pixels with y running down: in 800 by 600, a projected (0.5, 0.5) lands at
        // (600, 150).
        const float sx = (p.x / p.w + 1.0f) * 0.5f * width;
        const float sy = (1.0f - p.y / p.w) * 0.5f * height;
        if (corner == 0) {
            left = right = sx;
            top = bottom = sy;
        } else {
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
        }
    }
    return left <= x && x <= right && top <= y && y <= bottom;
}

} // namespace ql
