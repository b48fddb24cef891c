#pragma once

#include <vector>

#include "core/Geometry.h"

// The axis-aligned boxes of what the scene draws: of one model view's draw list, of a node tree and of a
// list of model nodes; cameras, shadow volumes and layers are fitted to them. Main thread only.

namespace ql {

class ModelDrawList;
class SceneNode;

// The empty box extended by every visible part's mesh bounds under the part's matrix.
Box3 drawListBounds(const ModelDrawList& list);
// Every node of the list whose view draws something: its view's draw-list bounds under the node's render
// matrix merged into `box` (which the caller sets up). The first skips views whose box is empty; the
// second merges every one.
void modelListBounds(Box3& box, const std::vector<SceneNode*>& nodes);
// One node of such a list: its view's draw-list bounds under the node's render matrix merged into `box`;
// a node without a view, or whose view draws nothing, leaves the box as it was.
void expandBoundsByNode(Box3& box, const SceneNode& node);
void modelListBoundsAll(Box3& box, const std::vector<SceneNode*>& nodes);

} // namespace ql
