#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SceneTurn.h"

namespace ql {
namespace {

Quaternion sceneTurnAbout(const Vector3& axis, float radians) {
    const float s = std::sin(radians / 2);
    return Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
}

float sceneTurnQuaternionAngle(const Quaternion& a, const Quaternion& b) {
    return std::acos(std::min(1.0f, std::fabs(a.dot(b))));
}

// A step from the current rotation toward the goal: a zero rotation snaps; a step is at most the allowed
// quaternion angle and goes the shorter way; a near goal is reached at once.
TEST(SceneTurn, StepsTowardTheGoal) {
    const Vector3 z{0, 0, 1};
    struct Case {
        const char* name;
        Quaternion current, goal;
        float maxStep;
        float expectedAngleFromCurrent; // quaternion angle of the result from the current rotation
        float expectedAngleToGoal;
    };
    const float kPi = 3.14159265f;
    const Quaternion quarter = sceneTurnAbout(z, kPi / 2);    // quaternion angle pi/4
    const Quaternion opposite = Quaternion{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    const Quaternion half = sceneTurnAbout(z, kPi);           // quaternion angle pi/2
    for (const Case& k : {Case{"snap from zero", Quaternion{0, 0, 0, 0}, quarter, 0.0f, -1.0f, 0.0f},
                          Case{"limited step", Quaternion{}, half, 0.5235988f, 0.5235988f, kPi / 2 - 0.5235988f},
                          Case{"negated goal: the shorter way", Quaternion{}, opposite, 0.1f, 0.1f, kPi / 4 - 0.1f},
                          Case{"within the step", Quaternion{}, quarter, 1.0f, kPi / 4, 0.0f},
                          Case{"already there", quarter, quarter, 0.1f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(k.name);
        const Quaternion q = turnStep(k.current, k.goal, k.maxStep);
        EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
        if (k.expectedAngleFromCurrent >= 0.0f) {
            EXPECT_NEAR(sceneTurnQuaternionAngle(q, k.current), k.expectedAngleFromCurrent, 2e-3f);
        }
        EXPECT_NEAR(sceneTurnQuaternionAngle(q, k.goal), k.expectedAngleToGoal, 2e-3f);
    }
}

// The facing frame: the first column points to the target with a third of the height difference, every
// column as long as the scale; a target straight above leaves only the (scaled) z part.
TEST(SceneTurn, FacingFrame) {
    const Matrix4 ahead = turnFacingMatrix({1, 2, 0}, {0, 0, 1}, {1, 12, 3}, 2.0f);
    const float dz = 3.0f * 0.333f;
    const float len = std::sqrt(100.0f + dz * dz);
    EXPECT_NEAR(ahead.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.m[1], 2.0f * 10.0f / len, 1e-4f);
    EXPECT_NEAR(ahead.m[2], 2.0f * dz / len, 1e-4f);
    EXPECT_NEAR(ahead.m[4], -2.0f, 1e-4f); // up x forward
    EXPECT_NEAR(ahead.m[12], 1.0f, 0.0f);
    EXPECT_NEAR(ahead.m[13], 2.0f, 0.0f);
    const Matrix4 above = turnFacingMatrix({0, 0, 0}, {1, 0, 0}, {0, 0, 9}, 1.0f);
    EXPECT_NEAR(above.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(above.m[1], 0.0f, 1e-6f);
    EXPECT_NEAR(above.m[2], 1.0f, 1e-6f);
    const Matrix4 same = turnFacingMatrix({1, 1, 1}, {0, 0, 1}, {1, 1, 1}, 1.0f);
    EXPECT_FLOAT_EQ(same.m[0], 1.0f);
    EXPECT_FLOAT_EQ(same.m[14], 1.0f);
}

// A node facing +x with a target along +y: the first frame snaps its rotation to the target's, a later
// target far round is approached by at most pi/6 of quaternion angle (pi/3 of turn) a second, and
// the listed part is turned in world space while the unlisted one stays; no target turns nothing.
TEST(SceneTurn, TurnsTheListedPartsOfALayer) {
    ModelView view;
    view.node.view = &view;
    view.drawList.addMesh(nullptr, nullptr, nullptr);
    view.drawList.addMesh(nullptr, nullptr, nullptr);
    view.node.updateTransform(true);
    TurnLayers world;
    world.layers[2].push_back(TurnEntry{&view.node, nullptr, Quaternion{0, 0, 0, 0}, {0}});
    turnTowardTarget(world, nullptr, 2, 1.0f);
    EXPECT_EQ(world.layers[2][0].rotation.lengthSquared(), 0.0f); // no target yet
    SceneNode target;
    target.setPosition(0, 5, 0);
    target.updateTransform(true);
    turnTowardTarget(world, &target, 2, 1.0f);
    const Matrix4& turned = view.drawList.parts[0].worldTurn;
    // +x turned onto +y.
    EXPECT_NEAR(turned.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(turned.m[1], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(view.drawList.parts[1].worldTurn.m[0], 1.0f);
    const Quaternion first = world.layers[2][0].rotation;
    world.target = {5, -5, 0}; // 135 degrees clockwise from +y
    turnTowardTarget(world, nullptr, 2, 1.0f);
    EXPECT_NEAR(sceneTurnQuaternionAngle(first, world.layers[2][0].rotation), 0.5235988f, 1e-3f);
    const Matrix4& step = view.drawList.parts[0].worldTurn;
    EXPECT_NEAR(std::atan2(step.m[1], step.m[0]), 3.14159265f / 2 - 3.14159265f / 3, 1e-3f);
    // A layer past the last and a target at the origin change nothing.
    turnTowardTarget(world, nullptr, 7, 1.0f);
    world.target = {};
    turnTowardTarget(world, nullptr, 2, 1.0f);
    EXPECT_NEAR(std::atan2(step.m[1], step.m[0]), 3.14159265f / 2 - 3.14159265f / 3, 1e-3f);
}

} // namespace
} // namespace ql
