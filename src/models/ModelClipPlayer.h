#pragma once

#include <cstdint>
#include <memory>

#include "models/RuntimeModel.h"

// Plays the keyframe animation of a source model on a model's nodes without a mixer: every update
// advances the clock and writes, into each node whose name has a track, the interpolated pose.

namespace ql {

struct SampledTransform {
    Quaternion rotation;
    Vector3 translation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

// The pose of the node named `nodeName` at `time` (frames): times before the first key clamp to it,
// later times wrap over the track's span. False when no track has the name, the track has fewer than two
// keys or no segment holds the time (a zero span).
bool sampleModelAnimation(const ModelAnimation& animation, const String& nodeName, SampledTransform& out, float time);
// The same for a track already found.
bool sampleModelTrack(const std::vector<AnimationKeyframe>& keys, SampledTransform& out, float time);

// Spherical interpolation (t <= 0: q0, t >= 1: q1; nearly parallel: linear); not normalised.
Quaternion slerpQuaternion(const Quaternion& q0, const Quaternion& q1, float t);
// Linear interpolation, normalised; no sign test.
Quaternion nlerpQuaternion(const Quaternion& q0, const Quaternion& q1, float t);

// Copies rotation, translation and scale into the transform record of node `nodeIndex` (ignored outside
// the model); the matrices follow at the next transform update.
void setNodeTransform(RuntimeModel& model, size_t nodeIndex, const SampledTransform& transform);

// The player holds its source: a model plays its own animation through a clone of itself (the clone
// owns the player), since a model holding a player of itself would never be freed.
class ModelClipPlayer final : public ModelComponent {
public:
    ModelClipPlayer(RuntimeModel& model, std::shared_ptr<RuntimeModel> source, void* context = nullptr);

    static uint64_t kindHashOfClass();
    bool isKind(uint64_t kindHash) const override;
    std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const override;
    // When enabled: clock += dt, then applyClip().
    void update(float dt) override;
    // Writes the sampled pose of every node that has a track at the current clock.
    void applyClip();

    uint64_t kindHash;
    void* context;
    RuntimeModel* model;
    bool enabled = true;
    std::shared_ptr<RuntimeModel> source;
    float clock = 0.0f;
};

} // namespace ql
