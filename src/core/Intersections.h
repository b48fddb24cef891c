#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"

// 3-D intersection queries of the scene: planes against planes and segments, rays against boxes and
// tapered capsules, and the closest points of a line and a segment. Nothing allocates; outputs are written
// only on success unless a function says otherwise.

namespace ql {

// The line where two planes (n . p + d = 0, unit normals) meet: a point and a unit direction. False when
// |na . nb| >= 0.999999 (parallel within about 0.08 degrees).
bool intersectPlanes(const Vector3& na, float da, const Vector3& nb, float db, Vector3& point, Vector3& direction);
// The point of segment a-b on the plane, accepting parameters -1e-4 .. 1.0001; false when the segment is
// within 1e-4 of parallel (n . (a - b)) or misses.
bool intersectSegmentPlane(const Plane3& plane, const Vector3& a, const Vector3& b, Vector3& point);
// Slab test; t is the entry parameter. True only when the entry lies strictly ahead (an origin inside the
// box gives false) and before the exit. Axes with |v| <= 1e-5 need the origin within their bounds.
bool intersectRayBox(const Vector3& o, const Vector3& v, const Vector3& min, const Vector3& max, float& t);
bool intersectRayBoxRecord(const Box3& box, const Vector3& o, const Vector3& v, float& t);
// Parameters of the closest points of the line o + s v (s unclamped) and the segment s0-s1 (u in 0 .. 1).
void closestPointsLineSegment(const Vector3& o, const Vector3& v, const Vector3& s0, const Vector3& s1, float& s,
                              float& u);
// Whether the line o + t v meets the capsule around a-b whose radius runs from rA at a to rB at b; an end cap
// counts only when its radius exceeds 0.001.
bool intersectRayTaperedCapsule(const Vector3& o, const Vector3& v, const Vector3& a, const Vector3& b, float rA,
                                float rB);
inline bool intersectRayCylinder(const Vector3& o, const Vector3& v, const Vector3& a, const Vector3& b, float r) {
    return intersectRayTaperedCapsule(o, v, a, b, r, r);
}

// a x c / d + b.
inline float linearMap(float a, float b, float c, float d) { return a * c / d + b; }

// The timing of a clip of frames: two per-frame durations, the flag choosing the second.
struct FrameClipTiming {
    float frameDuration = 0.0f;
    float secondFrameDuration = 0.0f;
    bool useSecondDuration = false;
    float duration() const { return useSecondDuration ? secondFrameDuration : frameDuration; }
};
// frame x the clip's per-frame duration.
inline float frameTime(const FrameClipTiming& clip, int32_t frame) { return static_cast<float>(frame) * clip.duration(); }
// The start of a clip's last frame: (frame count - 1) x the duration.
inline float lastFrameTime(const FrameClipTiming& clip, int32_t frameCount) {
    return static_cast<float>(frameCount - 1) * clip.duration();
}

// A span of indices, its end counted when `inclusive` is set.
struct FrameRange {
    int32_t start = 0;
    int32_t end = 0;
    bool inclusive = false;
};
// end - start, plus 1 when the range is inclusive.
inline int32_t rangeLength(const FrameRange& range) { return range.end - range.start + (range.inclusive ? 1 : 0); }

} // namespace ql
