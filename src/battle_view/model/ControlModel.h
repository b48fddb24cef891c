#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "models/Skeleton.h"

// The 3-D model of the battle's on-screen controls (models/controls.qlm): the movement stick, the attack
// and super buttons and the result lamp, posed every frame from the controls' state. Each frame every node
// takes its rest pose first, then the stick tilts toward the drag (at most 6 degrees), a held button sinks
// 200 units and the lamp shows while the battle is undecided, blinking once a second after that. A model
// file without one of the nodes poses the others. Main thread only.

namespace ql {

class ClientBattleManager;
class ModelResource;

// What the pose reads of the controls and the battle.
struct ControlModelInputs {
    bool moveActive = false;
    float moveVector[2] = {0.0f, 0.0f};
    float moveVectorLength = 0.0f;
    bool aimingActive = false;
    bool superActive = false;
    bool outcomeDecided = false;
    int32_t playbackMs = 0;
};

class ControlModel {
public:
    static constexpr const char* kModelFile = "models/controls.qlm";
    static constexpr const char* kStickNode = "stick";
    static constexpr const char* kAttackNode = "attack_button";
    static constexpr const char* kSuperNode = "super_button";
    static constexpr const char* kResultNode = "result";
    static constexpr float kMostStickTilt = 6.0f;     // degrees
    static constexpr float kButtonTravel = -200.0f;   // model units along z

    // The model over a loaded resource (null: a model without nodes, which poses nothing).
    explicit ControlModel(ModelResource* resource);
    // The model of kModelFile as the resource registry loads it; null when the file does not load.
    static std::unique_ptr<ControlModel> load(const String& path = String(kModelFile));

    // One frame's pose from the inputs.
    void pose(const ControlModelInputs& inputs);
    // The lamp is shown while the outcome is undecided, then in the first half of every second.
    static bool resultShown(bool outcomeDecided, int32_t playbackMs);

    Skeleton skeleton;
    int32_t stickNode = -1;
    int32_t attackNode = -1;
    int32_t superNode = -1;
    int32_t resultNode = -1;
    bool resultVisible = true;
    // Frames posed, and of them those with the stick tilted, a button sunk and the lamp shown.
    int64_t poses = 0;
    int64_t tiltedFrames = 0;
    int64_t sunkFrames = 0;
    int64_t litFrames = 0;
};

// The frame's pose of the manager's control model from its controls and its battle; without a manager
// the model keeps its rest pose and its lamp blinks as after the end.
void poseControlModel(ControlModel& model, const ClientBattleManager* manager);

} // namespace ql
