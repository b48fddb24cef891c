/*
 * Works out the size and axes of one particle's quad in the target space. particleStretch turns a
 * step's movement into a stretch vector; particleQuad picks a plane, then either lays the quad
 * along the item's stretch or turns it by the item's rotation, and returns half-axes. Neither
 * keeps state, and unusable numbers come back as a zero stretch or a quad with valid left false.
 */
#include "effects/ParticleQuad.h"

#include <algorithm>
#include <cmath>

#include "effects/EffectInstance.h"

namespace ql {

namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v scaled to unit length; zero when v is (nearly) zero or not finite.
Vector3 unit(const Vector3& v) {
    const float length = std::sqrt(v.dot(v));
    if (!std::isfinite(length) || length < 1e-12f) return {};
    return v * (1.0f / length);
}

} // namespace

Vector3 particleStretch(const ParticleVisualSettings& settings, const Vector3& displacement, float stepLength,
                        float age, float t, float random) {
    const float base = settings.motionStretch.sample(t);
    // Written as negated comparisons so that a value that is not a number also ends here; the
    // division below needs a step length above 0.
    if (!(base > 0.0f) || !(stepLength > 0.0f)) return {};
    const float seconds = std::max(base + settings.motionStretchSpread.sample(t) * (2.0f * random - 1.0f), 0.0f);
    // Age caps the stretch, so a new particle doesn't reach back past its birth. Displacement 2 in
    // a step of 0.1, at age 0.05 with seconds 0.2, gives 2 x 0.05 / 0.1 = 1.
    const float over = std::min(std::max(age, 0.0f), seconds);
    const Vector3 stretch = displacement * (over / stepLength);
    return finite(stretch) ? stretch : Vector3{};
}

ParticleQuad particleQuad(const ParticleRenderItem& item, const ParticleVisualSettings& settings,
                          const ParticleQuadFrame& frame) {
    ParticleQuad quad;
    // A mode outside 0..4 (damaged data) faces the camera.
    const int32_t mode = settings.orientationMode >= 0 && settings.orientationMode <= 4 ? settings.orientationMode : 0;
    const float size = std::fabs(item.size);
    float half = 0.5f * size * (mode == 0 || settings.useEmitterScale ? frame.scale : frame.baseScale);
    if (!std::isfinite(half) || half <= 0.0f) return quad;

    // The quad's plane: two unit axes u (across) and v (along).
    Vector3 u = frame.right;
    Vector3 v = frame.up;
    switch (mode) {
    case 1:
        u = unit(frame.effectX);
        v = unit(frame.effectY);
        break;
    case 2:
        u = unit(frame.effectX);
        v = unit(frame.effectZ);
        break;
    case 3:
        u = unit(frame.effectY);
        v = unit(frame.effectZ);
        break;
    case 4: {
        v = unit(frame.effectZ);
        // The camera's right with its part along the axis taken away; looking along the axis, the camera's
        // up stands in.
        u = unit(frame.right - v * frame.right.dot(v));
        if (u.dot(u) == 0.0f) u = unit(frame.up - v * frame.up.dot(v));
        break;
    }
    default:
        break;
    }
    if (u.dot(u) == 0.0f || v.dot(v) == 0.0f) return quad;

    const Vector3 stretch = frame.effectX * item.stretch.x + frame.effectY * item.stretch.y + frame.effectZ * item.stretch.z;
    if (stretch.dot(stretch) > 0.0f && finite(stretch)) {
        // Laid along the movement within the plane.
        const Vector3 normal = unit(u.cross(v));
        const Vector3 inPlane = stretch - normal * stretch.dot(normal);
        const float length = std::sqrt(inPlane.dot(inPlane));
        // A movement almost straight through the plane leaves too little length to give a
        // direction, so the quad falls back to its rotation.
        if (std::isfinite(length) && length > 1e-6f * std::max(half, 1e-6f)) {
            const Vector3 direction = inPlane * (1.0f / length);
            // The extra length is split between a longer half-axis and a shift back. With half 1
            // and length 4, along is 3 long and the offset is 2 backwards, so the quad runs from 5
            // behind the particle to 1 ahead, the same lead as without stretch.
            quad.along = direction * (half + 0.5f * length);
            quad.across = unit(normal.cross(direction)) * half;
            quad.offset = inPlane * -0.5f;
            quad.valid = finite(quad.along) && finite(quad.across) && finite(quad.offset);
            return quad;
        }
    }
    const float angle = std::isfinite(item.rotation) ? item.rotation : 0.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    quad.across = (u * c + v * s) * half;
    quad.along = (v * c - u * s) * half;
    quad.valid = finite(quad.across) && finite(quad.along);
    return quad;
}

} // namespace ql
