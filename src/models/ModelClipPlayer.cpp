/*
 * Plays a node animation on a runtime model. ModelClipPlayer::update advances the clock, then
 * applyClip samples, for each node, the track found by the hash of the node's name and writes the
 * result into the node's transform. Sampling wraps the time itself, so the clock just grows. The
 * clip is shared through a shared_ptr, while the model is a plain pointer and must outlive the
 * player's use of it.
 */
#include "models/ModelClipPlayer.h"

#include <cmath>

#include "models/ModelResource.h"

namespace ql {

bool sampleModelAnimation(const ModelAnimation& animation, const String& nodeName, SampledTransform& out, float time) {
    const int32_t trackIndex = animation.findTrack(modelNameHash(nodeName.view()));
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= animation.tracks.size()) {
        return false;
    }
    return sampleModelTrack(animation.tracks[static_cast<size_t>(trackIndex)], out, time);
}

// Keys must be in ascending time. out is written only when the result is true.
bool sampleModelTrack(const std::vector<AnimationKeyframe>& keys, SampledTransform& out, float time) {
    if (keys.size() < 2) {
        return false;
    }
    const float first = keys.front().time;
    const float span = keys.back().time - first;
    // Keys at 1, 2 and 3 sampled at 5.5 give 1 + fmod(4.5, 2) = 1.5, halfway between the first
    // two; time 3 wraps to the first key. If the span is 0, fmod gives NaN, no pair matches and
    // the result is false.
    const float t = first + std::fmod(std::max(time, first) - first, span);
    for (size_t j = 0; j + 1 < keys.size(); ++j) {
        const AnimationKeyframe& k0 = keys[j];
        const AnimationKeyframe& k1 = keys[j + 1];
        // The strict upper bound puts k1.time above k0.time, so the division cannot be by zero.
        if (k0.time <= t && t < k1.time) {
            const float c = (t - k0.time) / (k1.time - k0.time);
            out.translation = k0.translation * (1.0f - c) + k1.translation * c;
            out.scale = k0.scale * (1.0f - c) + k1.scale * c;
            out.rotation = slerpQuaternion(k0.rotation, k1.rotation, c);
            return true;
        }
    }
    return false;
}

Quaternion slerpQuaternion(const Quaternion& q0, const Quaternion& q1, float t) {
    if (t >= 1.0f) {
        return q1;
    }
    if (t <= 0.0f) {
        return q0;
    }
    const float d = q0.dot(q1);
    float w0 = 1.0f - t;
    float w1 = t;
    // Near 1, sinTheta is almost 0 and unfit as a divisor, so the linear weights stay. For d =
    // 0.7071 and t = 0.5, theta is 45 degrees and both weights are 0.5412.
    if (std::fabs(d) < 0.99999f) {
        const float theta = std::acos(std::fabs(d));
        const float sinTheta = std::sin(theta);
        w0 = std::sin((1.0f - t) * theta) / sinTheta;
        w1 = std::sin(t * theta) / sinTheta;
        // q1 and -q1 are the same rotation; the sign change takes the shorter arc.
        if (d < 0.0f) {
            w1 = -w1;
        }
    }
    return {q0.x * w0 + q1.x * w1, q0.y * w0 + q1.y * w1, q0.z * w0 + q1.z * w1, q0.w * w0 + q1.w * w1};
}

Quaternion nlerpQuaternion(const Quaternion& q0, const Quaternion& q1, float t) {
    Quaternion q{q0.x * (1.0f - t) + q1.x * t, q0.y * (1.0f - t) + q1.y * t, q0.z * (1.0f - t) + q1.z * t,
                 q0.w * (1.0f - t) + q1.w * t};
    const float length = q.length();
    // A zero sum, as halfway between q and -q, is returned as it is.
    if (length > 0.0f) {
        q = {q.x / length, q.y / length, q.z / length, q.w / length};
    }
    return q;
}

void setNodeTransform(RuntimeModel& model, size_t nodeIndex, const SampledTransform& transform) {
    RuntimeNode* node = model.node(nodeIndex);
    // transform() is reached only with an index inside transforms; other nodes are left alone.
    if (node == nullptr || node->transformIndex < 0 || static_cast<size_t>(node->transformIndex) >= model.transforms.size()) {
        return;
    }
    NodeTransform& record = node->transform();
    record.setRotation(transform.rotation);
    record.setTranslation(transform.translation);
    record.setScale(transform.scale);
}

ModelClipPlayer::ModelClipPlayer(RuntimeModel& target, std::shared_ptr<RuntimeModel> clipSource, void* creationContext)
    : kindHash(kindHashOfClass()), context(creationContext), model(&target), source(std::move(clipSource)) {}

uint64_t ModelClipPlayer::kindHashOfClass() {
    static const uint64_t hash = modelNameHash("ModelClipPlayer");
    return hash;
}

bool ModelClipPlayer::isKind(uint64_t hash) const {
    return hash == kindHash || hash == ModelComponent::updatableKindHash() || ModelComponent::isKind(hash);
}

// The copy shares the clip, but clock and enabled are not carried over.
std::unique_ptr<ModelComponent> ModelClipPlayer::clone(RuntimeModel& target) const {
    auto copy = std::make_unique<ModelClipPlayer>(target, source, context);
    copy->kindHash = kindHash;
    return copy;
}

void ModelClipPlayer::update(float dt) {
    // The clock stands still while disabled, so playback resumes where it paused.
    if (!enabled) {
        return;
    }
    clock += dt;
    applyClip();
}

void ModelClipPlayer::applyClip() {
    if (source == nullptr || source->animation == nullptr || model == nullptr || model->nodes.empty()) {
        return;
    }
    for (size_t i = 0; i < model->nodes.size(); ++i) {
        SampledTransform transform;
        // A node without a usable track keeps the transform it had.
        if (sampleModelAnimation(*source->animation, model->nodes[i]->name, transform, clock)) {
            setNodeTransform(*model, i, transform);
        }
    }
}

} // namespace ql
