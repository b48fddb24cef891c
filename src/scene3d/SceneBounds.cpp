#include "scene3d/SceneBounds.h"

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
    size_t visited = 0;
    while (!pending.empty() && visited < 1000000) {
        const SceneNode* node = pending.back();
        pending.pop_back();
        ++visited;
        if (node->view != nullptr && !node->view->drawList.parts.empty()) {
            sceneBoundsMergeUnder(box, drawListBounds(node->view->drawList), node->renderMatrix);
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            if (*it != nullptr) pending.push_back(*it);
        }
    }
}

} // namespace ql
