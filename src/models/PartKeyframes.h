#pragma once

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "models/ModelResource.h"

// Sampling of a loaded model part's keyframe track and composition of part transforms up the part tree.
// Times are in frames. Pure functions over read-only model data: no allocation, any thread.

namespace ql {

// A translation, rotation and scale; the default is the identity.
struct TransformTRS {
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

TransformTRS keyframeValue(const Keyframe& key);

// Translation and scale linearly; the rotation linearly along the shorter arc, normalised (a zero result
// stays zero).
TransformTRS lerpTransform(const TransformTRS& a, const TransformTRS& b, float f);
// The child expressed in the parent's frame: translation rotated and scaled, rotations multiplied, scales
// multiplied.
TransformTRS composeTransform(const TransformTRS& parent, const TransformTRS& child);

// The track at `t`: clamped to the first and last keys; a guessed index for evenly spaced keys, else a
// binary search. Needs at least one keyframe.
TransformTRS sampleTrack(const ModelPart& part, float t);
// No keyframes: the identity; one: its value; past `loopEnd` the pose at loopEnd fades into the one at
// loopStart over one frame (the factor is not clamped).
TransformTRS samplePart(const ModelPart& part, float t, float loopStart, float loopEnd);
// The part's transform relative to `stopAncestor` (null: the model root), composed up the part tree to,
// but not including, that ancestor. A part asked relative to itself gives its own sampled transform.
TransformTRS partTransform(const ModelPart& part, const ModelPart* stopAncestor, float t, float loopStart,
                           float loopEnd);

Matrix4 matrixOfTransform(const TransformTRS& transform);

} // namespace ql
