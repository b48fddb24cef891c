#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "models/PartKeyframes.h"
#include "models/RuntimeModel.h"
#include "models/Skeleton.h"

// One animation played on one model: a play position in frames over a frame range, a speed, looping, a
// blend weight that fades in and out, per-node mask values (the mixer's blend priorities) and the binding of
// the driven nodes to the animation source's nodes. The source is either a loaded model resource (its parts'
// keyframes) driving a Skeleton, or a run-time model whose animation drives another run-time model's nodes.
// Main thread; a mixer may copy layers to evaluate a pose elsewhere.

namespace ql {

class AnimationMixer;

// A driven node's source: for a resource, the part of the same name and the nearest ancestor part that is
// bound too; for a run-time source, the source node and its parent; with the driven node's name hash.
struct LayerBinding {
    const ModelPart* part = nullptr;
    const ModelPart* referencePart = nullptr;
    const RuntimeNode* sourceNode = nullptr;
    const RuntimeNode* sourceParent = nullptr;
    uint64_t nameHash = 0;
    int32_t track = -1; // the source animation's track of the source node (-1: none)
    bool bound() const { return part != nullptr || sourceNode != nullptr; }
};

// Separators of a mask text: items "name:value" or a bare number that resets the whole mask, split at ','.
constexpr char kMaskItemSeparator = ',';
constexpr char kMaskValueSeparator = ':';

class AnimationLayer {
public:
    AnimationLayer() = default;
    // Resource source driving a skeleton: start never below 0, a negative end is the resource's end, a
    // reversed range is swapped; then bound.
    AnimationLayer(Skeleton* skeleton, ModelResource* resource, int32_t id, float startFrame, float endFrame);
    // Run-time source: the range defaults to the source animation's end.
    AnimationLayer(const std::shared_ptr<RuntimeModel>& target, std::shared_ptr<RuntimeModel> source, int32_t id,
                   float startFrame, float endFrame);
    AnimationLayer(const std::shared_ptr<RuntimeModel>& target, int32_t id);
    AnimationLayer(Skeleton* skeleton, int32_t id);
    AnimationLayer(const AnimationLayer& other);
    AnimationLayer& operator=(const AnimationLayer&) = delete;
    virtual ~AnimationLayer() = default;

    // Advances the weight's fade and the play position; true when a loop wrapped.
    virtual bool update(float dt);

    void setSources(const std::shared_ptr<RuntimeModel>& newTarget, std::shared_ptr<RuntimeModel> newSource);
    void setSkeletonSource(Skeleton* newSkeleton, ModelResource* newResource);
    void bind();

    // Frames a second: the resource's, else the source animation's, else 1.
    float frameRate() const;
    float durationSeconds() const;
    float remainingSeconds() const;
    float progressSeconds() const;
    void seekSeconds(float seconds);
    void setEndFrame(float frame);
    void rewind() { currentFrame = startFrame; }
    // A negative duration takes the layer's default; 0 sets the end weight at once.
    void fadeIn(float duration);
    void fadeOut(float duration);
    // Takes over another layer's playing state (a model posed in step with another): its weight, range,
    // speed, loop flag, fade times, play position and fade state. Bindings and masks stay this layer's.
    void copyStateFrom(const AnimationLayer& other);
    // The weight, its fade's start and end, at once: no fade runs after it.
    void setWeight(float value) {
        weight = weightFrom = weightTo = value;
        fadeProgress = fadeRate = 1.0f;
    }
    // The speed that makes one pass over the range (and the step back to its start when the layer loops)
    // last `seconds`; nothing for a duration that is not positive or a range without frames.
    void setDuration(float seconds);

    void resetMask(int32_t value);
    void setMaskForNode(const String& name, int32_t value);
    void applyMaskSpec(const String& text);
    // The blend priority of node i (its mask value, else the default).
    int32_t priorityOf(size_t node) const;
    bool nodeIncluded(size_t node) const { return nodeFlags.empty() || (node < nodeFlags.size() && nodeFlags[node] != 0); }

    // The layer's pose of skeleton node i (its bind transform when unbound) and of run-time node i.
    TransformTRS skeletonPose(size_t node) const;
    TransformTRS modelPose(size_t node, const RuntimeModel* sourceModel) const;
    // The binding sampled at the current frame (identity pose when out of range or unbound).
    TransformTRS sampleBinding(size_t node) const;

    std::weak_ptr<RuntimeModel> target;
    std::shared_ptr<RuntimeModel> source;
    std::vector<int32_t> sourceParentIndex;
    Skeleton* skeleton = nullptr;
    ModelResource* resource = nullptr;
    AnimationMixer* mixer = nullptr;
    int32_t id = 0;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    float speed = 1.0f;
    bool loop = true;
    float fadeInSeconds = 0.0f;
    float fadeOutSeconds = 0.0f;
    float autoFadeOutSeconds = -1.0f;
    String maskSpec;
    float currentFrame = 0.0f;
    float fadeProgress = 0.0f;
    float fadeRate = 0.0f;
    float weightFrom = 0.0f;
    float weightTo = 0.0f;
    int32_t defaultMaskValue = 0;
    std::vector<LayerBinding> bindings;
    std::vector<int8_t> mask;
    std::vector<uint8_t> nodeFlags;
    int32_t nodeCount = 0;
    float lastAppliedFrame = -1.0f;
    float lastAppliedWeight = -1.0f;
    float weight = 0.0f;

private:
    void setRange(float start, float end, float defaultEnd);
    void ensureMask();
    float defaultEndFrame(bool& known) const;
};

} // namespace ql
