#include "battle_view/model/ControlModel.h"

#include <algorithm>
#include <cmath>

#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/Matrix4.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"

namespace ql {

ControlModel::ControlModel(ModelResource* resource) {
    if (resource == nullptr) return;
    skeleton.buildFromResource(*resource);
    skeleton.findNode(String(kStickNode), &stickNode);
    skeleton.findNode(String(kAttackNode), &attackNode);
    skeleton.findNode(String(kSuperNode), &superNode);
    skeleton.findNode(String(kResultNode), &resultNode);
}

std::unique_ptr<ControlModel> ControlModel::load(const String& path) {
    ModelResource* resource = loadedModelResource(path);
    if (resource == nullptr) return nullptr;
    return std::make_unique<ControlModel>(resource);
}

bool ControlModel::resultShown(bool outcomeDecided, int32_t playbackMs) {
    if (!outcomeDecided) return true;
    // A clock before its start counts from its own second like any other.
    const int32_t inSecond = ((playbackMs % 1000) + 1000) % 1000;
    return inSecond <= 500;
}

void ControlModel::pose(const ControlModelInputs& in) {
    ++poses;
    // The rest pose, parents first.
    for (SkeletonNode& node : skeleton.nodes) skeleton.updateNode(node, node.bindTransform);
    const auto nodeAt = [this](int32_t index) -> SkeletonNode* {
        return index >= 0 && index < skeleton.nodeCount() ? &skeleton.nodes[static_cast<size_t>(index)] : nullptr;
    };
    if (SkeletonNode* stick = nodeAt(stickNode); stick != nullptr && in.moveActive) {
        const float ax = in.moveVector[1], ay = in.moveVector[0];
        const float axis = std::hypot(ax, ay);
        const float degrees = std::isfinite(in.moveVectorLength) ? std::clamp(in.moveVectorLength, 0.0f, kMostStickTilt) : 0.0f;
        if (axis > 0.0f && std::isfinite(axis) && degrees > 0.0f) {
            stick->worldMatrix = stick->worldMatrix * Matrix4::rotationDegrees({ax / axis, ay / axis, 0.0f}, degrees);
            ++tiltedFrames;
        }
    }
    bool sunk = false;
    if (SkeletonNode* attack = nodeAt(attackNode); attack != nullptr && in.aimingActive) {
        attack->worldMatrix = attack->worldMatrix * Matrix4::fromTranslation(0.0f, 0.0f, kButtonTravel);
        sunk = true;
    }
    if (SkeletonNode* super = nodeAt(superNode); super != nullptr && in.superActive) {
        super->worldMatrix = super->worldMatrix * Matrix4::fromTranslation(0.0f, 0.0f, kButtonTravel);
        sunk = true;
    }
    sunkFrames += sunk ? 1 : 0;
    resultVisible = resultShown(in.outcomeDecided, in.playbackMs);
    litFrames += resultVisible && nodeAt(resultNode) != nullptr ? 1 : 0;
}

void poseControlModel(ControlModel& model, const ClientBattleManager* manager) {
    ControlModelInputs in;
    in.outcomeDecided = true;
    if (manager != nullptr) {
        const BattleControls& controls = manager->controls;
        in.moveActive = manager->moveActive;
        in.moveVector[0] = controls.moveVector[0];
        in.moveVector[1] = controls.moveVector[1];
        in.moveVectorLength = controls.moveVectorLength;
        in.aimingActive = manager->aimingActive;
        in.superActive = manager->superActive;
        const ClientBattleState* state = manager->state();
        in.outcomeDecided = state != nullptr && (state->battleOutcome != -1 || state->isBattleOver());
        in.playbackMs = state != nullptr ? state->playbackMs : 0;
    }
    model.pose(in);
}

} // namespace ql
