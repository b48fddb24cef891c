#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/AnimationLayer.h"

// Plays several animation layers on one model at once: advances their times and fades, starts a queued
// animation when the playing one is about to end, cross-fades by id, and blends the layers' per-node poses
// by weight and per-node priority, into a Skeleton or into the nodes of a run-time model. At most ten
// layers take part in a blend. Main thread; the skinning that follows may run on workers.

namespace ql {

// The final weights of one node's blend: `layerWeights[j]` for active layer j, and the base layer's.
struct NodeBlendWeights {
    std::array<float, 10> layerWeights{};
    float baseWeight = 0.0f;
};

// For node `node`: a layer's share is what the layers of higher priority leave (split among the layers of
// its own priority when they together want more); with a base layer that share stays and the base takes
// the rest below 0.999, else the shares are normalised to 1.
NodeBlendWeights blendWeightsForNode(const AnimationLayer* const* layers, int count, size_t node, bool hasBase);

class AnimationMixer {
public:
    static constexpr int kMaxActiveLayers = 10;
    virtual ~AnimationMixer() = default;

    // advance, then apply.
    void update(Skeleton* skeleton, float dt);
    void updateModel(RuntimeModel& target, float dt);
    // True when some layer moved or changed weight (the pose must be applied again).
    bool advance(float dt);
    void applyToSkeleton(Skeleton* skeleton);
    void applyToModel(RuntimeModel& target);

    void crossFadeTo(int32_t id, float fadeTime);
    // False (reported) when no layer has the id.
    bool fadeInLayer(int32_t id, float fadeTime);
    void fadeOutLayer(int32_t id, float fadeTime);
    bool isPlaying() const;
    AnimationLayer* getLayer(size_t index) const { return index < layers.size() ? layers[index].get() : nullptr; }
    size_t getLayerCount() const { return layers.size(); }
    // The first layer of that id (null when none).
    AnimationLayer* findLayer(int32_t id) const;

    AnimationLayer* addLayerOnSkeleton(Skeleton* skeleton, ModelResource* resource, int32_t id, float start, float end);
    // A run-time layer driving the mixer's model.
    AnimationLayer* addLayer(std::shared_ptr<RuntimeModel> source, int32_t id, float start, float end);
    AnimationLayer* adoptLayer(std::unique_ptr<AnimationLayer> layer);
    // Copies of the current animation's layer and of every layer, to pose elsewhere.
    void snapshotLayers(std::vector<std::unique_ptr<AnimationLayer>>& outLayers,
                        std::unique_ptr<AnimationLayer>& outCurrent) const;

    // Picks the layers of weight above 0, heaviest first (equal weights in order), at most ten.
    void chooseActiveLayers();

    std::vector<std::unique_ptr<AnimationLayer>> layers;
    std::array<AnimationLayer*, kMaxActiveLayers> activeLayers{};
    int32_t activeCount = 0;
    int32_t currentAnimationId = -1;
    int32_t queuedAnimationId = -1;
    float queuedFadeTime = -1.0f;
    std::weak_ptr<RuntimeModel> model;

private:
    // One node's blend of the active layers (with an optional base layer); `poseOf(layer)` gives a pose.
    // `shared` (null: computed for the node) are weights that hold for every node.
    template <typename PoseOf>
    TransformTRS blendNode(size_t node, const AnimationLayer* base, PoseOf poseOf, const NodeBlendWeights* shared) const;
    // Whether no active layer has per-node masks or flags (so one set of weights serves every node).
    bool activeWeightsUniform() const;
};

// The mixer of a run-time model as one of its components: every update advances it and applies it.
class ModelAnimator final : public ModelComponent {
public:
    ModelAnimator(RuntimeModel& target, void* context = nullptr);
    static std::unique_ptr<ModelAnimator> create(RuntimeModel& target, void* context = nullptr);
    static uint64_t kindHashOfClass();
    bool isKind(uint64_t hash) const override;
    // A new animator of the same context on the model cloned into (its mixer starts empty).
    std::unique_ptr<ModelComponent> clone(RuntimeModel& target) const override;
    void update(float dt) override;

    uint64_t kindHash;
    void* context;
    RuntimeModel* model;
    bool enabled = true;
    std::unique_ptr<AnimationMixer> mixer;
};

} // namespace ql
