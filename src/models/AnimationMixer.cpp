/*
 * Turns a set of weighted animation layers into one pose per node and writes it to a skeleton or a
 * run-time model. A frame has two steps: advancing moves times and fades, then applying picks the
 * active layers afresh, works out each node's shares and sums the poses. The active list holds raw
 * pointers into the owned layers, so the blending helpers rely on it having been rebuilt since the
 * layers last changed. On a skeleton the current animation's layer fills the weight the active
 * layers leave; on a model there is no such base and the shares are normalised.
 */
#include "models/AnimationMixer.h"

#include <algorithm>
#include <string>

#include "core/Log.h"

namespace ql {

NodeBlendWeights blendWeightsForNode(const AnimationLayer* const* layers, int count, size_t node, bool hasBase) {
    NodeBlendWeights out;
    // Keeps the indices inside the ten-entry arrays, whatever count is passed.
    count = std::clamp(count, 0, AnimationMixer::kMaxActiveLayers);
    std::array<int32_t, AnimationMixer::kMaxActiveLayers> priority{};
    std::array<float, AnimationMixer::kMaxActiveLayers> want{};
    for (int j = 0; j < count; ++j) {
        priority[j] = layers[j]->priorityOf(node);
        // An excluded layer wants nothing, so it also takes nothing from layers of lower priority
        // at this node.
        want[j] = layers[j]->nodeIncluded(node) ? layers[j]->weight : 0.0f;
    }
    float total = 0.0f;
    for (int j = 0; j < count; ++j) {
        float higher = 0.0f;
        float equal = 0.0f;
        for (int k = 0; k < count; ++k) {
            if (priority[k] > priority[j]) {
                higher += want[k];
            } else if (priority[k] == priority[j]) {
                equal += want[k];
            }
        }
        const float rest = 1.0f - std::min(higher, 1.0f);
        float share = rest * want[j];
        // Weight 0.7 at priority 2 leaves a rest of 0.3. Two layers of 0.6 and 0.4 at priority 1
        // want 1.0 together, so they get 0.3 * 0.6 / 1.0 = 0.18 and 0.12, and the total is 1.
        if (equal > rest && equal > 0.0f) {
            share /= equal;
        }
        out.layerWeights[j] = share;
        total += share;
    }
    // Shares of 0.5 and 0.2 leave the base 0.3; without a base they are divided by 0.7 instead.
    // The base weight stays 0 on the normalising path.
    if (hasBase && total < 0.999f) {
        out.baseWeight = 1.0f - total;
        return out;
    }
    // When no layer wants this node the total is 0; dividing by 1 keeps the shares at 0 instead of
    // producing NaN.
    const float divisor = total > 0.0f ? total : 1.0f;
    for (int j = 0; j < count; ++j) {
        out.layerWeights[j] /= divisor;
    }
    return out;
}

namespace {
// Adds `pose` x `f` into the running blend (the first contribution sets it); quaternions on the shorter arc.
void mixerAccumulate(TransformTRS& into, bool& started, const TransformTRS& pose, float f) {
    // Overwriting on the first contribution keeps the default values of the pose out of the sum.
    if (!started) {
        into.translation = pose.translation * f;
        into.rotation = {pose.rotation.x * f, pose.rotation.y * f, pose.rotation.z * f, pose.rotation.w * f};
        into.scale = pose.scale * f;
        started = true;
        return;
    }
    into.translation += pose.translation * f;
    into.scale += pose.scale * f;
    // A quaternion and its negation are the same rotation, but adding them with opposite signs
    // would cancel. Flipping the factor when the dot product is negative keeps both on the same
    // side.
    const float g = into.rotation.dot(pose.rotation) < 0.0f ? -f : f;
    into.rotation = {into.rotation.x + pose.rotation.x * g, into.rotation.y + pose.rotation.y * g,
                     into.rotation.z + pose.rotation.z * g, into.rotation.w + pose.rotation.w * g};
}
} // namespace

// Without masks each layer has its default priority on every node, and without flags every node is
// included, so the weights computed for node 0 hold for all.
bool AnimationMixer::activeWeightsUniform() const {
    for (int j = 0; j < activeCount; ++j) {
        if (!activeLayers[j]->mask.empty() || !activeLayers[j]->nodeFlags.empty()) {
            return false;
        }
    }
    return true;
}

template <typename PoseOf>
TransformTRS AnimationMixer::blendNode(size_t node, const AnimationLayer* base, PoseOf poseOf,
                                       const NodeBlendWeights* shared) const {
    const NodeBlendWeights weights =
        shared != nullptr ? *shared
                          : blendWeightsForNode(const_cast<const AnimationLayer* const*>(activeLayers.data()), activeCount,
                                                node, base != nullptr);
    TransformTRS pose;
    bool started = false;
    for (int j = 0; j < activeCount; ++j) {
        // Negligible shares are skipped to save sampling the layer; the remaining weights are not
        // rescaled for it.
        if (weights.layerWeights[j] > 0.001f) {
            mixerAccumulate(pose, started, poseOf(*activeLayers[j]), weights.layerWeights[j]);
        }
    }
    if (base != nullptr && weights.baseWeight > 0.0f) {
        if (started) {
            mixerAccumulate(pose, started, poseOf(*base), weights.baseWeight);
        } else {
            // With no layer contribution the base pose is taken whole, since scaling it by a
            // weight slightly below 1 would shrink its translation and scale.
            pose = poseOf(*base);
        }
    }
    return pose;
}

void AnimationMixer::update(Skeleton* skeleton, float dt) {
    advance(dt);
    applyToSkeleton(skeleton);
}

void AnimationMixer::updateModel(RuntimeModel& target, float dt) {
    advance(dt);
    applyToModel(target);
}

// The result compares with the values recorded by the previous call, not with what was really
// applied. A caller that ignores a true result may get false next time although the pose was never
// written.
bool AnimationMixer::advance(float dt) {
    if (queuedAnimationId >= 0) {
        for (const auto& layer : layers) {
            // Checked before the layers move, so the cross-fade starts in the step that would
            // reach the end: with 0.02 s left and a dt of 0.033 it starts now. Any layer with
            // weight can trigger it, not just the current one.
            if (layer->weight > 0.0f && layer->remainingSeconds() <= dt) {
                crossFadeTo(queuedAnimationId, queuedFadeTime);
                queuedAnimationId = -1;
                queuedFadeTime = -1.0f;
                break;
            }
        }
    }
    for (const auto& layer : layers) {
        layer->update(dt);
    }
    bool changed = false;
    for (const auto& layer : layers) {
        // The last recorded weight matters for a layer that has just faded to 0: it no longer
        // counts by weight, yet its disappearance changes the pose. Idle layers that merely move
        // are ignored.
        if (layer->id == currentAnimationId || layer->weight > 0.0f || layer->lastAppliedWeight > 0.0f) {
            changed = changed || layer->currentFrame != layer->lastAppliedFrame || layer->weight != layer->lastAppliedWeight;
        }
    }
    for (const auto& layer : layers) {
        layer->lastAppliedFrame = layer->currentFrame;
        layer->lastAppliedWeight = layer->weight;
    }
    return changed;
}

// An insertion sort into a fixed array. The strict comparisons keep equal weights in layer order:
// 0.2, 0.5, 0.5 becomes the second, the third, then the first. When the array is full, a heavier
// newcomer replaces the last entry, which is the lightest.
void AnimationMixer::chooseActiveLayers() {
    activeLayers.fill(nullptr);
    activeCount = 0;
    for (const auto& owned : layers) {
        AnimationLayer* layer = owned.get();
        if (!(layer->weight > 0.0f)) {
            continue;
        }
        int slot = activeCount;
        if (activeCount == kMaxActiveLayers) {
            if (!(layer->weight > activeLayers[kMaxActiveLayers - 1]->weight)) {
                continue;
            }
            slot = kMaxActiveLayers - 1;
        } else {
            ++activeCount;
        }
        while (slot > 0 && activeLayers[slot - 1]->weight < layer->weight) {
            activeLayers[slot] = activeLayers[slot - 1];
            --slot;
        }
        activeLayers[slot] = layer;
    }
}

void AnimationMixer::applyToSkeleton(Skeleton* skeleton) {
    chooseActiveLayers();
    if (activeCount == 0 && currentAnimationId < 0) {
        debugLog("animation mixer: nothing plays");
        return;
    }
    if (skeleton == nullptr) {
        return;
    }
    // The base may also be one of the active layers. A current layer alone at weight 0.6 then
    // contributes 0.6 as a layer and 0.4 as the base, which adds up to its full pose.
    const AnimationLayer* base = findLayer(currentAnimationId);
    if (activeCount == 0 && base == nullptr) {
        reportError("animation mixer: no layer to blend", true);
        return;
    }
    // Nothing has weight, so the current animation's layer poses the skeleton by itself, despite
    // its weight of 0.
    if (activeCount == 0) {
        for (size_t i = 0; i < skeleton->nodes.size(); ++i) {
            skeleton->updateNode(skeleton->nodes[i], base->skeletonPose(i));
        }
        return;
    }
    const AnimationLayer* single = activeCount == 1 ? activeLayers[0] : nullptr;
    // Without a base, a lone layer's share would be normalised to 1 anyway, so its weight is
    // irrelevant. With a base, the shortcut needs full weight and no node flags, because excluded
    // nodes must fall back to the base.
    if (single != nullptr && (base == nullptr || (single->weight >= 1.0f && single->nodeFlags.empty()))) {
        for (size_t i = 0; i < skeleton->nodes.size(); ++i) {
            skeleton->updateNode(skeleton->nodes[i], single->skeletonPose(i));
        }
        return;
    }
    NodeBlendWeights uniform;
    const NodeBlendWeights* shared = nullptr;
    if (activeWeightsUniform()) {
        uniform = blendWeightsForNode(activeLayers.data(), activeCount, 0, base != nullptr);
        shared = &uniform;
    }
    for (size_t i = 0; i < skeleton->nodes.size(); ++i) {
        skeleton->updateNode(skeleton->nodes[i],
                             blendNode(i, base, [i](const AnimationLayer& layer) { return layer.skeletonPose(i); }, shared));
    }
}

// A lone active layer is applied at full strength even at weight 0.2, as there is no base to mix
// with. If no layer has weight, the nodes keep their previous pose.
void AnimationMixer::applyToModel(RuntimeModel& target) {
    chooseActiveLayers();
    if (activeCount == 0) {
        if (currentAnimationId >= 0) {
            reportError("animation mixer: the current animation has no layer of weight", true);
        }
        return;
    }
    // Holding the shared pointer keeps the source alive while the poses are sampled.
    const std::shared_ptr<RuntimeModel> sourceModel = target.sourceModel();
    if (sourceModel == nullptr) {
        debugLog((std::string("animation mixer: the source of model ") + target.name.c_str() + " is gone").c_str());
        return;
    }
    NodeBlendWeights uniform;
    const NodeBlendWeights* shared = nullptr;
    if (activeCount > 1 && activeWeightsUniform()) {
        uniform = blendWeightsForNode(activeLayers.data(), activeCount, 0, false);
        shared = &uniform;
    }
    for (size_t i = 0; i < target.nodes.size(); ++i) {
        const TransformTRS pose =
            activeCount == 1 ? activeLayers[0]->modelPose(i, sourceModel.get())
                             : blendNode(i, nullptr, [i, &sourceModel](const AnimationLayer& layer) {
                                   return layer.modelPose(i, sourceModel.get());
                               }, shared);
        RuntimeNode& node = *target.nodes[i];
        // Nodes whose transform index is negative or beyond the model's transforms are left
        // untouched.
        if (node.transformIndex >= 0 && static_cast<size_t>(node.transformIndex) < target.transforms.size()) {
            node.setPose({pose.translation, pose.rotation, pose.scale});
        }
    }
}

// Leaves the current animation id as it was, so a caller that wants the new animation as base must
// set it. An id that no layer has fades everything out.
void AnimationMixer::crossFadeTo(int32_t id, float fadeTime) {
    for (const auto& layer : layers) {
        if (layer->id == id) {
            // A layer that is still partly visible continues from its present frame, because
            // rewinding it would make the pose jump.
            if (layer->weight == 0.0f) {
                layer->rewind();
            }
            layer->fadeIn(fadeTime);
        } else {
            layer->fadeOut(fadeTime);
        }
    }
}

AnimationLayer* AnimationMixer::findLayer(int32_t id) const {
    for (const auto& layer : layers) {
        if (layer->id == id) {
            return layer.get();
        }
    }
    return nullptr;
}

// Unlike a cross-fade, this rewinds the layer even while it is visible and leaves the other
// layers' weights alone.
bool AnimationMixer::fadeInLayer(int32_t id, float fadeTime) {
    AnimationLayer* layer = findLayer(id);
    if (layer == nullptr) {
        reportError((std::string("animation mixer: no layer has id ") + std::to_string(id)).c_str(), true);
        return false;
    }
    layer->rewind();
    layer->fadeIn(fadeTime);
    return true;
}

void AnimationMixer::fadeOutLayer(int32_t id, float fadeTime) {
    if (AnimationLayer* layer = findLayer(id)) {
        layer->fadeOut(fadeTime);
    }
}

bool AnimationMixer::isPlaying() const {
    return std::any_of(layers.begin(), layers.end(), [](const auto& layer) {
        // The target weight counts a layer whose fade-in has not gained any weight yet. A layer
        // that does not loop stops counting once it reaches its end frame.
        return (layer->weight > 0.0f || layer->weightTo > 0.0f) && (layer->loop || layer->currentFrame < layer->endFrame);
    });
}

AnimationLayer* AnimationMixer::addLayerOnSkeleton(Skeleton* skeleton, ModelResource* resource, int32_t id, float start,
                                                   float end) {
    return adoptLayer(std::make_unique<AnimationLayer>(skeleton, resource, id, start, end));
}

// If the mixer's model is unset or already destroyed, the layer is built with a null target.
AnimationLayer* AnimationMixer::addLayer(std::shared_ptr<RuntimeModel> source, int32_t id, float start, float end) {
    return adoptLayer(std::make_unique<AnimationLayer>(model.lock(), std::move(source), id, start, end));
}

// The returned pointer stays valid as more layers are added, since the vector moves only the
// owning pointers. Ids are not checked for duplicates; lookups then return the earlier layer.
AnimationLayer* AnimationMixer::adoptLayer(std::unique_ptr<AnimationLayer> layer) {
    if (layer == nullptr) {
        return nullptr;
    }
    layer->mixer = this;
    layers.push_back(std::move(layer));
    return layers.back().get();
}

void AnimationMixer::snapshotLayers(std::vector<std::unique_ptr<AnimationLayer>>& outLayers,
                                    std::unique_ptr<AnimationLayer>& outCurrent) const {
    outLayers.clear();
    const AnimationLayer* current = findLayer(currentAnimationId);
    // This copy is separate from the one of the same layer in the list, so changing one does not
    // affect the other.
    outCurrent = current != nullptr ? std::make_unique<AnimationLayer>(*current) : nullptr;
    for (const auto& layer : layers) {
        outLayers.push_back(std::make_unique<AnimationLayer>(*layer));
    }
}

// The animator keeps a plain pointer to the model, which must outlive it, and the mixer gets only
// a weak one. If the model yields no shared pointer to itself, the mixer's model stays unset.
ModelAnimator::ModelAnimator(RuntimeModel& target, void* creationContext)
    : kindHash(kindHashOfClass()), context(creationContext), model(&target), mixer(std::make_unique<AnimationMixer>()) {
    if (std::shared_ptr<RuntimeModel> self = target.self()) {
        mixer->model = self;
    }
}

std::unique_ptr<ModelAnimator> ModelAnimator::create(RuntimeModel& target, void* context) {
    return std::make_unique<ModelAnimator>(target, context);
}

uint64_t ModelAnimator::kindHashOfClass() {
    static const uint64_t hash = modelNameHash("ModelAnimator");
    return hash;
}

bool ModelAnimator::isKind(uint64_t hash) const {
    return hash == kindHash || ModelComponent::isKind(hash);
}

// Only the context is carried over, so the copy of a disabled animator starts enabled.
std::unique_ptr<ModelComponent> ModelAnimator::clone(RuntimeModel& target) const {
    // The copy poses the model it is cloned into: posing the original would outlive it.
    return std::make_unique<ModelAnimator>(target, context);
}

// Applies the pose on every call, whether or not advancing reported a change. While disabled,
// times and fades stand still as well.
void ModelAnimator::update(float dt) {
    if (!enabled || model == nullptr) {
        return;
    }
    mixer->advance(dt);
    mixer->applyToModel(*model);
}

} // namespace ql
