#pragma once

// The shape of one particle's quad, shared by the 2-D batch sink and the 3-D particle renderer: how the
// quad is oriented (ParticleVisualSettings::orientationMode), how large it is (particle size, the drawing
// transform's scale, useEmitterScale) and how motion stretch draws it out along the particle's movement.
//
// Orientation modes:
//   0  facing the camera, turned by the particle's rotation (the default);
//   1  lying in the effect's x-y plane;
//   2  upright in the effect's x-z plane;
//   3  upright in the effect's y-z plane;
//   4  upright along the effect's z axis, turned about it towards the camera.
// Any other mode faces the camera. Modes 1 to 4 are turned by the rotation within their plane. Mode 0 is always scaled by the drawing
// transform; modes 1 to 4 only with useEmitterScale. A stretched quad (motion stretch above 0) is laid
// along its movement, projected into its plane, and reaches back over the way it came (the head stays
// at the particle); its rotation is not used.

#include <cstdint>

#include "core/Vector3.h"

namespace ql {

struct ParticleRenderItem;
struct ParticleVisualSettings;

// The space the quad is built in (the world of the 3-D renderer, the pixels of the 2-D sink) and how
// the effect's space maps into it.
struct ParticleQuadFrame {
    Vector3 right{1.0f, 0.0f, 0.0f};  // the camera's right and up, unit vectors of the space
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 effectX{1.0f, 0.0f, 0.0f}; // the effect's axes carried into the space (with the transform's scale)
    Vector3 effectY{0.0f, 1.0f, 0.0f};
    Vector3 effectZ{0.0f, 0.0f, 1.0f};
    float scale = 1.0f;     // the drawing transform's scale: the length of its first axis
    float baseScale = 1.0f; // units of the space per effect unit when the scale is not used
};

// A quad: centre offset from the particle's placed position, and its two half-axes.
struct ParticleQuad {
    Vector3 offset{};
    Vector3 across{};
    Vector3 along{};
    bool valid = false; // false: nothing to draw (degenerate or not finite)
};

ParticleQuad particleQuad(const ParticleRenderItem& item, const ParticleVisualSettings& settings,
                          const ParticleQuadFrame& frame);

// The stretch of a particle: its velocity (displacement per step / step length) times min(age, s), with
// s = max(motionStretch + motionStretchSpread x (2r - 1), 0) at the normalised age t; zero when
// motionStretch is not above 0.
Vector3 particleStretch(const ParticleVisualSettings& settings, const Vector3& displacement, float stepLength,
                        float age, float t, float random);

} // namespace ql
