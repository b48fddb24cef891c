#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

// Parts of scene nodes that turn toward a target point (a turret toward the focus of the fight): per render
// layer a list of entries, each a node, the model part whose world matrix it turns, its current rotation
// and the part indices of the node's view that turn with it. Each frame the rotation steps toward the
// target at most pi/6 of quaternion angle per second and the listed parts are turned (in world space) by
// the difference, which the collections apply over the parts' placement. One worker per layer: an entry
// is only touched by its own layer's job.

namespace ql {

class ModelPart;
class SceneNode;

struct TurnEntry {
    SceneNode* node = nullptr;
    const ModelPart* part = nullptr; // null: the node's render matrix is the reference
    Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f}; // all zero until first set
    std::vector<uint32_t> parts;
};

struct TurnLayers {
    static constexpr size_t kLayerCount = 5;
    std::array<std::vector<TurnEntry>, kLayerCount> layers;
    Vector3 target; // (0, 0, 0): no target, nothing turns
};

// The quaternion angle a turn may step per second.
constexpr float kTurnStepPerSecond = 0.5235988f;

// One step of every entry of the layer toward the target (taken from targetNode's render matrix when
// given). Views that are not animated are posed at time 0 first.
void turnTowardTarget(TurnLayers& world, const SceneNode* targetNode, size_t layer, float dt);

// The rotation one step of at most maxStep quaternion angle from `current` toward `goal` (the shorter way);
// a current rotation of all zeros snaps to the goal.
Quaternion turnStep(const Quaternion& current, const Quaternion& goal, float maxStep);

// The frame at `origin` whose first column points from it to `target` (the vertical difference counted a
// third), its second is up x forward and its third forward x second, each `scale` long; the identity when
// the target coincides with the origin.
Matrix4 turnFacingMatrix(const Vector3& origin, const Vector3& up, const Vector3& target, float scale);

} // namespace ql
