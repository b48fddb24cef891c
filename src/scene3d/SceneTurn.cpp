/*
 * Turns chosen model parts toward a world position, a limited step at a time. For each entry of a
 * layer, turnTowardTarget takes the current world matrix, gets the wanted orientation from
 * turnFacingMatrix, moves the entry's stored rotation toward it with turnStep, and writes the
 * difference to the view's parts as a world-space change. The rotation kept in the entry carries
 * the motion from one call to the next.
 */
#include "scene3d/SceneTurn.h"

#include <algorithm>
#include <cmath>

#include "models/ModelResource.h"
#include "models/TransformDecomposition.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"

namespace ql {

namespace {

Vector3 sceneTurnScaled(Vector3 v, float length) {
    v.normalize();
    return v * length;
}

} // namespace

// The columns are forward, up x forward and forward x that side vector, each of length `scale`,
// then the origin. With up along z and the target along x they come out as x, y and z, a
// right-handed set.
Matrix4 turnFacingMatrix(const Vector3& origin, const Vector3& up, const Vector3& target, float scale) {
    Vector3 d = target - origin;
    // Flattens the pitch: a target 3 away and 3 higher is faced at about 18 degrees instead of 45.
    d.z *= 0.333f;
    // A target practically at the origin gives no direction, so the result is a plain translation
    // without rotation or scale.
    if (d.lengthSquared() <= 1e-10f) return Matrix4::fromTranslation(origin.x, origin.y, origin.z);
    const Vector3 f = sceneTurnScaled(d, scale);
    const Vector3 r = sceneTurnScaled(up.cross(f), scale);
    const Vector3 u = sceneTurnScaled(f.cross(r), scale);
    Matrix4 m;
    const Vector3 columns[4] = {f, r, u, origin};
    for (int c = 0; c < 4; ++c) {
        m.m[4 * c] = columns[c].x;
        m.m[4 * c + 1] = columns[c].y;
        m.m[4 * c + 2] = columns[c].z;
        m.m[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return m;
}

Quaternion turnStep(const Quaternion& current, const Quaternion& goal, float maxStep) {
    // A zero quaternion holds no orientation to start from, so the goal is taken at once.
    if (current.lengthSquared() == 0.0f) return goal;
    Quaternion target = goal;
    float c = std::clamp(current.dot(target), -1.0f, 1.0f);
    // A quaternion and its negative are the same rotation; flipping the sign makes the turn go the
    // shorter way round.
    if (c < 0.0f) {
        target = Quaternion{-target.x, -target.y, -target.z, -target.w};
        c = -c;
    }
    // Close enough to snap to the goal, which also avoids normalizing a nearly zero difference
    // below.
    if (c > 0.99999f) return target.lengthSquared() > 0.0f ? target.normalized() : current;
    const float theta = std::acos(c);
    // The angle lies between quaternions, half the angle turned in space: for a goal 90 degrees
    // away theta is 0.785, and a step of 0.1 turns by 0.2 radians.
    const float step = std::min(theta, std::max(maxStep, 0.0f));
    // The part of the target at right angles to the current rotation; cosine and sine of the step
    // then blend the two along the arc.
    Quaternion p{target.x - current.x * c, target.y - current.y * c, target.z - current.z * c, target.w - current.w * c};
    if (p.lengthSquared() <= 0.0f) return current;
    p.normalize();
    const float cs = std::cos(step), sn = std::sin(step);
    return Quaternion{current.x * cs + p.x * sn, current.y * cs + p.y * sn, current.z * cs + p.z * sn,
                      current.w * cs + p.w * sn};
}

void turnTowardTarget(TurnLayers& world, const SceneNode* targetNode, size_t layer, float dt) {
    if (targetNode != nullptr) {
        const Matrix4& t = targetNode->renderMatrix;
        world.target = {t.m[12], t.m[13], t.m[14]};
    }
    // A target of exactly zero counts as none. With a null node, the target stored earlier stays
    // in use.
    if (world.target == Vector3{} || layer >= TurnLayers::kLayerCount) return;
    for (TurnEntry& entry : world.layers[layer]) {
        SceneNode* node = entry.node;
        if (node == nullptr) continue;
        ModelView* view = node->view;
        // The scene poses animated views itself; a still one is posed at time 0 so that its matrices exist.
        if (view != nullptr && !view->drawList.animated && view->mixer() == nullptr) node->updateModels(0.0f);
        const Matrix4 m = entry.part != nullptr ? partWorldMatrix(*node, *entry.part, 0.0f, 0.0f, 0.0f) : node->renderMatrix;
        const Vector3 up{m.m[8], m.m[9], m.m[10]};
        // The length of the up axis serves as the part's uniform scale, so turning keeps its size.
        const float s = up.length();
        const Vector3 origin{m.m[12], m.m[13], m.m[14]};
        Vector3 translation, scale;
        Quaternion goal;
        decomposeTransform(turnFacingMatrix(origin, up, world.target, s), translation, goal, scale);
        entry.rotation = turnStep(entry.rotation, goal, dt * kTurnStepPerSecond);
        Matrix4 inverse = m;
        if (!inverse.invert()) continue;
        // Applied on top of the present matrix, this change yields the turned one, since the
        // inverse cancels `m`. A matrix without an inverse is skipped, though the entry's rotation
        // has already advanced.
        const Matrix4 change = Matrix4::fromRotationScale(translation, entry.rotation, scale) * inverse;
        if (view == nullptr) continue;
        for (uint32_t k : entry.parts) {
            if (k < view->drawList.parts.size()) view->drawList.parts[k].worldTurn = change;
        }
    }
}

} // namespace ql
