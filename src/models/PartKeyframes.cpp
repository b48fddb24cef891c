/*
 * Samples a part's keyframes at a time and chains the results up the part tree into one transform.
 * partTransform calls samplePart for the part and its ancestors below the stop; samplePart handles
 * the end of the loop and leaves the key search to sampleTrack, which blends two neighbouring keys
 * with lerpTransform. Keys must be in ascending time order, because the end clamps and the search
 * both depend on it.
 */
#include "models/PartKeyframes.h"

#include <cmath>

namespace ql {

TransformTRS keyframeValue(const Keyframe& key) {
    return {{key.translation[0], key.translation[1], key.translation[2]},
            {key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]},
            {key.scale[0], key.scale[1], key.scale[2]}};
}

TransformTRS lerpTransform(const TransformTRS& a, const TransformTRS& b, float f) {
    TransformTRS out;
    out.translation = a.translation + (b.translation - a.translation) * f;
    out.scale = a.scale + (b.scale - a.scale) * f;
    Quaternion from = a.rotation;
    // A quaternion and its negative are the same rotation, and a negative dot means the blend
    // would go the long way round. From (0, 0, 0, 1) to (0, 0, 0, -1) the flip leaves nothing to
    // turn.
    if (from.dot(b.rotation) < 0.0f) {
        from = {-from.x, -from.y, -from.z, -from.w};
    }
    Quaternion q{from.x + (b.rotation.x - from.x) * f, from.y + (b.rotation.y - from.y) * f,
                 from.z + (b.rotation.z - from.z) * f, from.w + (b.rotation.w - from.w) * f};
    const float lengthSquared = q.lengthSquared();
    if (lengthSquared > 0.0f) {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        q = {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
    }
    out.rotation = q;
    return out;
}

namespace {
// q v q* written as v + 2w (q x v) + 2 q x (q x v).
Vector3 partKeyframesRotate(const Quaternion& q, const Vector3& v) {
    // This short form equals q v q* only for a unit quaternion.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 c1{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const Vector3 c2{u.y * c1.z - u.z * c1.y, u.z * c1.x - u.x * c1.z, u.x * c1.y - u.y * c1.x};
    return v + c1 * (2.0f * q.w) + c2 * 2.0f;
}
} // namespace

TransformTRS composeTransform(const TransformTRS& parent, const TransformTRS& child) {
    TransformTRS out;
    // Scale comes before rotation. A parent at (10, 0, 0) with scale 2 and a quarter turn about z
    // takes a child at (1, 0, 0) to (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
    const Vector3 scaled{parent.scale.x * child.translation.x, parent.scale.y * child.translation.y,
                         parent.scale.z * child.translation.z};
    out.translation = parent.translation + partKeyframesRotate(parent.rotation, scaled);
    out.rotation = Quaternion::multiply(parent.rotation, child.rotation);
    out.scale = {parent.scale.x * child.scale.x, parent.scale.y * child.scale.y, parent.scale.z * child.scale.z};
    return out;
}

TransformTRS sampleTrack(const ModelPart& part, float t) {
    const std::vector<Keyframe>& k = part.keyframes;
    const size_t n = k.size();
    if (n == 0) {
        return {};
    }
    if (t <= k[0].time) {
        return keyframeValue(k[0]);
    }
    if (t >= k[n - 1].time) {
        return keyframeValue(k[n - 1]);
    }
    const auto between = [&](size_t s) {
        const float span = k[s].time - k[s - 1].time;
        const float f = span > 0.0f ? (t - k[s - 1].time) / span : 0.0f;
        return lerpTransform(keyframeValue(k[s - 1]), keyframeValue(k[s]), f);
    };
    // Keys at 0, 10, 20 and 30 with t = 14 give 14 / 30 * 3 = 1.4, so slot 1 is tried, and 10 <=
    // 14 < 20 confirms it. A last key at time 0 makes the guess non-finite, which the next test
    // turns away.
    const float guess = t / k[n - 1].time * static_cast<float>(n - 1);
    if (std::isfinite(guess) && guess >= 0.0f && guess < static_cast<float>(n - 1)) {
        const size_t g = static_cast<size_t>(guess);
        if (g + 1 < n && k[g].time <= t && t < k[g + 1].time) {
            return between(g + 1);
        }
    }
    // The first key later than t; keys 0 and n-1 bound t, so it lies in 1..n-1.
    size_t low = 1;
    size_t high = n - 1;
    // Keys at 0, 1, 2 and 30 with t = 1.5 miss the guess; here mid 2 lowers high to 2, mid 1
    // raises low to 2, and keys 1 and 2 are blended halfway.
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (k[mid].time > t) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return between(low);
}

TransformTRS samplePart(const ModelPart& part, float t, float loopStart, float loopEnd) {
    if (part.keyframes.empty()) {
        return {};
    }
    if (part.keyframes.size() == 1) {
        return keyframeValue(part.keyframes[0]);
    }
    if (!(t > loopEnd)) {
        return sampleTrack(part, t);
    }
    // With loopEnd 30, t = 30.25 gives three quarters of the end pose and one quarter of the start
    // pose.
    return lerpTransform(sampleTrack(part, loopEnd), sampleTrack(part, loopStart), t - loopEnd);
}

TransformTRS partTransform(const ModelPart& part, const ModelPart* stopAncestor, float t, float loopStart,
                           float loopEnd) {
    // Iterative up the chain (a deep tree costs no stack); a parent loop ends after as many steps as
    // there could be distinct parts on it.
    TransformTRS result = samplePart(part, t, loopStart, loopEnd);
    const ModelPart* current = &part;
    for (int guard = 0; guard < 65536; ++guard) {
        if (current == stopAncestor || current->parent == stopAncestor || current->parent == nullptr) {
            break;
        }
        current = current->parent;
        // The ancestor goes on the left, since the result so far is expressed in that ancestor's
        // frame.
        result = composeTransform(samplePart(*current, t, loopStart, loopEnd), result);
    }
    return result;
}

Matrix4 matrixOfTransform(const TransformTRS& transform) {
    return Matrix4::fromRotationScale(transform.translation, transform.rotation, transform.scale);
}

} // namespace ql
