#include "models/AnimationLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Log.h"
#include "models/ModelClipPlayer.h"

namespace ql {

AnimationLayer::AnimationLayer(Skeleton* poseSkeleton, ModelResource* sourceResource, int32_t layerId, float start,
                               float end)
    : skeleton(poseSkeleton), resource(sourceResource), id(layerId) {
    bool known = false;
    setRange(start, end, defaultEndFrame(known));
    bind();
}

AnimationLayer::AnimationLayer(const std::shared_ptr<RuntimeModel>& driven, std::shared_ptr<RuntimeModel> played,
                               int32_t layerId, float start, float end)
    : target(driven), source(std::move(played)), id(layerId) {
    nodeCount = driven != nullptr ? static_cast<int32_t>(driven->nodes.size()) : 0;
    bool known = false;
    setRange(start, end, defaultEndFrame(known));
    bind();
}

AnimationLayer::AnimationLayer(const std::shared_ptr<RuntimeModel>& driven, int32_t layerId)
    : target(driven), id(layerId) {
    nodeCount = driven != nullptr ? static_cast<int32_t>(driven->nodes.size()) : 0;
}

AnimationLayer::AnimationLayer(Skeleton* poseSkeleton, int32_t layerId) : skeleton(poseSkeleton), id(layerId) {}

AnimationLayer::AnimationLayer(const AnimationLayer& other)
    : target(other.target), source(other.source), skeleton(other.skeleton), resource(other.resource),
      mixer(other.mixer), id(other.id), startFrame(other.startFrame), endFrame(other.endFrame), speed(other.speed),
      loop(other.loop), fadeInSeconds(other.fadeInSeconds), fadeOutSeconds(other.fadeOutSeconds),
      autoFadeOutSeconds(other.autoFadeOutSeconds), maskSpec(other.maskSpec), currentFrame(other.currentFrame),
      fadeProgress(other.fadeProgress), fadeRate(other.fadeRate), weightFrom(other.weightFrom),
      weightTo(other.weightTo), defaultMaskValue(other.defaultMaskValue), nodeCount(other.nodeCount),
      weight(other.weight) {
    const size_t count = static_cast<size_t>(std::max(nodeCount, 0));
    bindings.assign(count, LayerBinding());
    std::copy_n(other.bindings.begin(), std::min(count, other.bindings.size()), bindings.begin());
    if (!other.mask.empty()) {
        mask.assign(count, static_cast<int8_t>(defaultMaskValue));
        std::copy_n(other.mask.begin(), std::min(count, other.mask.size()), mask.begin());
    }
    if (!other.nodeFlags.empty()) {
        nodeFlags.assign(count, 0);
        std::copy_n(other.nodeFlags.begin(), std::min(count, other.nodeFlags.size()), nodeFlags.begin());
    }
}

void AnimationLayer::copyStateFrom(const AnimationLayer& other) {
    if (&other == this) return;
    setWeight(other.weight);
    startFrame = other.startFrame;
    endFrame = other.endFrame;
    speed = other.speed;
    loop = other.loop;
    fadeInSeconds = other.fadeInSeconds;
    fadeOutSeconds = other.fadeOutSeconds;
    autoFadeOutSeconds = other.autoFadeOutSeconds;
    currentFrame = other.currentFrame;
    fadeProgress = other.fadeProgress;
    fadeRate = other.fadeRate;
    weightFrom = other.weightFrom;
    weightTo = other.weightTo;
}

float AnimationLayer::defaultEndFrame(bool& known) const {
    known = true;
    if (resource != nullptr) {
        return resource->animationRange().endFrame;
    }
    if (source != nullptr && source->animation != nullptr) {
        return source->animation->end;
    }
    known = false;
    return 0.0f;
}

void AnimationLayer::setRange(float start, float end, float defaultEnd) {
    startFrame = std::isfinite(start) ? std::max(0.0f, start) : 0.0f;
    endFrame = !std::isfinite(end) ? startFrame : end < 0.0f ? defaultEnd : end;
    if (startFrame > endFrame) {
        std::swap(startFrame, endFrame);
    }
    currentFrame = startFrame;
}

void AnimationLayer::setSources(const std::shared_ptr<RuntimeModel>& newTarget, std::shared_ptr<RuntimeModel> newSource) {
    target = newTarget;
    nodeCount = newTarget != nullptr ? static_cast<int32_t>(newTarget->nodes.size()) : 0;
    source = std::move(newSource);
    bind();
}

void AnimationLayer::setSkeletonSource(Skeleton* newSkeleton, ModelResource* newResource) {
    skeleton = newSkeleton;
    resource = newResource;
    bind();
}

void AnimationLayer::bind() {
    if (resource != nullptr && skeleton != nullptr) {
        std::vector<String> names;
        names.reserve(skeleton->nodes.size());
        for (const SkeletonNode& node : skeleton->nodes) {
            names.push_back(node.name);
        }
        const std::vector<SkeletonBindingEntry>& entries = resource->skeletonBindings().bind(*resource, names);
        bindings.assign(entries.size(), LayerBinding());
        for (size_t i = 0; i < entries.size(); ++i) {
            bindings[i].part = entries[i].part;
            bindings[i].referencePart = entries[i].boundAncestor;
        }
        nodeCount = skeleton->nodeCount();
        return;
    }
    const std::shared_ptr<RuntimeModel> driven = target.lock();
    if (driven == nullptr || source == nullptr) {
        return;
    }
    nodeCount = static_cast<int32_t>(driven->nodes.size());
    bindings.assign(driven->nodes.size(), LayerBinding());
    sourceParentIndex.assign(driven->nodes.size(), -1);
    for (size_t j = 0; j < driven->nodes.size(); ++j) {
        const uint64_t hash = driven->nodes[j]->nameHash;
        LayerBinding& binding = bindings[j];
        binding.nameHash = hash;
        binding.sourceNode = source->findNodeByHash(hash);
        if (binding.sourceNode != nullptr) {
            binding.track = source->animation != nullptr ? source->animation->findTrack(binding.sourceNode->nameHash) : -1;
            binding.sourceParent = source->parentNode(*binding.sourceNode);
            if (binding.sourceParent != nullptr) {
                sourceParentIndex[j] = binding.sourceParent->index;
            }
        }
    }
}

float AnimationLayer::frameRate() const {
    if (resource != nullptr) {
        return static_cast<float>(resource->animationRange().framesPerSecond);
    }
    if (source != nullptr && source->animation != nullptr) {
        return source->animation->frameRate;
    }
    return 1.0f;
}

bool AnimationLayer::update(float dt) {
    if (fadeProgress < 1.0f) {
        fadeProgress = std::min(1.0f, fadeProgress + fadeRate * dt);
        weight = weightTo != weightFrom ? std::clamp(weightFrom + (weightTo - weightFrom) * fadeProgress, 0.0f, 1.0f)
                                        : weightFrom;
    } else {
        weight = weightTo;
    }
    currentFrame += frameRate() * speed * dt;
    if (endFrame <= startFrame || !std::isfinite(currentFrame)) {
        currentFrame = startFrame;
    }
    if (!loop && autoFadeOutSeconds > 0.0f && weightTo != 0.0f) {
        const float remaining = remainingSeconds();
        if (autoFadeOutSeconds > remaining) {
            fadeOut(remaining);
        }
    }
    if (currentFrame <= endFrame) {
        return false;
    }
    if (loop && endFrame >= startFrame) {
        const float length = endFrame + 1.0f - startFrame;
        if (!(currentFrame > endFrame + 1.0f)) {
            return false;
        }
        // Back by whole loops at once (one step per loop would spin after a long pause).
        currentFrame -= length * std::ceil((currentFrame - (endFrame + 1.0f)) / length);
        return true;
    }
    currentFrame = endFrame;
    if (autoFadeOutSeconds > 0.0f) {
        fadeProgress = 1.0f;
        fadeRate = 1.0f;
        weight = 0.0f;
    }
    return false;
}

void AnimationLayer::setDuration(float seconds) {
    const float frames = endFrame - startFrame + (loop ? 1.0f : 0.0f);
    const float rate = frameRate();
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || !(frames > 0.0f) || !(rate > 0.0f)) {
        return;
    }
    speed = frames / rate / seconds;
}

float AnimationLayer::durationSeconds() const {
    const float rate = frameRate() * speed;
    if (!(std::fabs(rate) > 0.0f)) {
        return 0.0f; // a stopped layer never ends
    }
    return (endFrame - startFrame + (loop ? 1.0f : 0.0f)) / rate;
}

float AnimationLayer::remainingSeconds() const {
    if (startFrame >= endFrame) {
        return 0.0f;
    }
    const float extra = loop ? 1.0f : 0.0f;
    return durationSeconds() * ((endFrame + extra - currentFrame) / (endFrame - startFrame + extra));
}

float AnimationLayer::progressSeconds() const {
    if (startFrame >= endFrame) {
        return 0.0f;
    }
    const float span = endFrame - startFrame + (loop ? 1.0f : 0.0f);
    return durationSeconds() * ((currentFrame - startFrame) / span);
}

void AnimationLayer::seekSeconds(float seconds) {
    const float duration = durationSeconds();
    if (startFrame >= endFrame || !(duration > 0.0f) || !std::isfinite(seconds)) {
        return;
    }
    const float span = endFrame - startFrame + (loop ? 1.0f : 0.0f);
    currentFrame = startFrame + std::clamp(seconds / duration, 0.0f, 1.0f) * span;
}

void AnimationLayer::setEndFrame(float frame) {
    if (frame < 0.0f) {
        bool known = false;
        const float end = defaultEndFrame(known);
        if (!known) {
            return;
        }
        frame = end;
    }
    endFrame = frame;
}

void AnimationLayer::fadeIn(float duration) {
    if (duration < 0.0f) {
        duration = fadeInSeconds;
    }
    if (duration > 0.0f && weight < 1.0f) {
        weightFrom = weight;
        weightTo = 1.0f;
        fadeProgress = 0.0f;
        fadeRate = 1.0f / (duration * (1.0f - weight));
    } else {
        weight = weightFrom = weightTo = 1.0f;
        fadeProgress = fadeRate = 1.0f;
    }
}

void AnimationLayer::fadeOut(float duration) {
    if (duration < 0.0f) {
        duration = fadeOutSeconds;
    }
    if (duration > 0.0f && weight > 0.0f) {
        weightFrom = weight;
        weightTo = 0.0f;
        fadeProgress = 0.0f;
        fadeRate = 1.0f / (duration * weight);
    } else {
        weight = weightFrom = weightTo = 0.0f;
        fadeProgress = fadeRate = 1.0f;
    }
}

void AnimationLayer::ensureMask() {
    const size_t count = static_cast<size_t>(std::max(resource != nullptr && skeleton != nullptr ? skeleton->nodeCount() : nodeCount, 0));
    if (mask.size() != count) {
        mask.assign(count, static_cast<int8_t>(defaultMaskValue));
    }
}

void AnimationLayer::resetMask(int32_t value) {
    mask.clear();
    defaultMaskValue = value;
    maskSpec = value == 0 ? String() : String(std::to_string(value).c_str());
}

int32_t AnimationLayer::priorityOf(size_t node) const {
    return node < mask.size() ? mask[node] : defaultMaskValue;
}

void AnimationLayer::setMaskForNode(const String& name, int32_t value) {
    ensureMask();
    const int8_t v = static_cast<int8_t>(value);
    const size_t count = mask.size();
    // Whether `node` or one of its ancestors (through `parentOf`) satisfies `test`; a chain longer than
    // the nodes is a loop and ends there.
    const auto chainReaches = [count](size_t node, auto parentOf, auto test) {
        for (size_t steps = 0; steps <= count; ++steps) {
            if (test(node)) {
                return true;
            }
            const int32_t parent = parentOf(node);
            if (parent < 0 || static_cast<size_t>(parent) >= count) {
                return false;
            }
            node = static_cast<size_t>(parent);
        }
        return false;
    };
    if (skeleton != nullptr) {
        int32_t first = -1;
        if (skeleton->findNode(name, &first) != nullptr && static_cast<size_t>(first) < count) {
            const auto parentOf = [this](size_t n) { return n < skeleton->nodes.size() ? skeleton->nodes[n].parentIndex : -1; };
            for (size_t n = 0; n < count; ++n) {
                if (chainReaches(n, parentOf, [first](size_t m) { return m == static_cast<size_t>(first); })) {
                    mask[n] = v;
                }
            }
        }
        for (size_t n = 0; n < count && n < bindings.size(); ++n) {
            if (mask[n] == v) {
                continue;
            }
            int guard = 0;
            for (const ModelPart* part = bindings[n].part; part != nullptr && guard < 65536; part = part->parent, ++guard) {
                if (part->name.equalsIgnoreCase(name)) {
                    mask[n] = v;
                    break;
                }
            }
        }
        return;
    }
    if (source == nullptr) {
        return;
    }
    const auto parentOf = [this](size_t n) { return n < sourceParentIndex.size() ? sourceParentIndex[n] : -1; };
    const auto namedSource = [this, &name](size_t n) {
        return n < bindings.size() && bindings[n].sourceNode != nullptr && bindings[n].sourceNode->name.equalsIgnoreCase(name);
    };
    int32_t first = -1;
    for (size_t n = 0; n < bindings.size() && first < 0; ++n) {
        if (namedSource(n)) {
            first = static_cast<int32_t>(n);
        }
    }
    if (first < 0) {
        debugLog((std::string("animation layer: no bound node is named ") + name.c_str()).c_str());
        return;
    }
    for (size_t n = 0; n < count; ++n) {
        if (chainReaches(n, parentOf, [first](size_t m) { return m == static_cast<size_t>(first); })) {
            mask[n] = v;
        }
    }
    for (size_t n = 0; n < count; ++n) {
        if (mask[n] != v && chainReaches(n, parentOf, namedSource)) {
            mask[n] = v;
        }
    }
}

void AnimationLayer::applyMaskSpec(const String& text) {
    resetMask(0);
    const std::string_view all = text.view();
    size_t begin = 0;
    while (begin <= all.size()) {
        size_t end = all.find(kMaskItemSeparator, begin);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        const std::string item(all.substr(begin, end - begin));
        const size_t colon = item.find(kMaskValueSeparator);
        if (colon == std::string::npos) {
            if (!item.empty()) {
                resetMask(std::atoi(item.c_str()));
            }
        } else {
            setMaskForNode(String(item.substr(0, colon).c_str()), std::atoi(item.c_str() + colon + 1));
        }
        begin = end + 1;
    }
    maskSpec = text;
}

TransformTRS AnimationLayer::sampleBinding(size_t node) const {
    if (node >= static_cast<size_t>(std::max(nodeCount, 0)) || node >= bindings.size() || !bindings[node].bound()) {
        return {};
    }
    const LayerBinding& binding = bindings[node];
    if (source == nullptr) {
        if (binding.part == nullptr) {
            return {};
        }
        return partTransform(*binding.part, binding.referencePart, currentFrame, startFrame, endFrame);
    }
    TransformTRS pose;
    SampledTransform sampled;
    if (source->animation != nullptr && binding.track >= 0 &&
        static_cast<size_t>(binding.track) < source->animation->tracks.size() &&
        sampleModelTrack(source->animation->tracks[size_t(binding.track)], sampled, currentFrame)) {
        pose.translation = sampled.translation;
        pose.rotation = sampled.rotation;
        pose.scale = sampled.scale;
        return pose;
    }
    if (binding.sourceNode != nullptr) {
        // The bound node is the source's first node of that name: its current transform.
        const RuntimeNode* named = binding.sourceNode;
        if (named->model == source.get() && named->transformIndex >= 0 && static_cast<size_t>(named->transformIndex) < source->transforms.size()) {
            const NodeTransform& record = named->transform();
            pose.translation = record.translation;
            pose.rotation = record.rotation;
            pose.scale = record.scale;
        }
    }
    return pose;
}

TransformTRS AnimationLayer::skeletonPose(size_t node) const {
    if (nodeIncluded(node) && node < static_cast<size_t>(std::max(nodeCount, 0)) && node < bindings.size() &&
        bindings[node].bound()) {
        return sampleBinding(node);
    }
    if (skeleton != nullptr && node < skeleton->nodes.size()) {
        return skeleton->nodes[node].bindTransform;
    }
    return {};
}

TransformTRS AnimationLayer::modelPose(size_t node, const RuntimeModel* sourceModel) const {
    if (nodeIncluded(node) && node < bindings.size() && bindings[node].bound()) {
        return sampleBinding(node);
    }
    if (node < static_cast<size_t>(std::max(nodeCount, 0)) && sourceModel != nullptr && node < bindings.size()) {
        const RuntimeNode* named = sourceModel->findNodeByHash(bindings[node].nameHash);
        if (named != nullptr && named->transformIndex >= 0 && static_cast<size_t>(named->transformIndex) < sourceModel->transforms.size()) {
            const NodeTransform& record = named->transform();
            return {record.translation, record.rotation, record.scale};
        }
    }
    return {};
}

} // namespace ql
