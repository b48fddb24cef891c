#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/Matrix4.h"

// Flat textured geometry that lives in 3-D space drawn straight into the 2-D batch, without the 3-D
// pipeline: every point goes through a 4x4 matrix, is divided by w and mapped to pixels inside the safe
// area, and the points go to the batch as one strip, so the geometry merges with the 2-D quads around it
// (texture and blend mode, colour words). Points are taken in strip order (p0, p1, p2, p3 … alternating
// sides), not around the outline.

namespace ql {

class BatchRenderer;
class GpuTexture;

// A vertex colour: the multiplier word (0xRRGGBBAA) and the offset made of a 16-bit value and a third
// byte; the offset travels in the vertex's second colour (red, green, blue bytes of the 24-bit word).
struct PolygonColour {
    uint32_t multiplier = 0xFFFFFFFFu;
    uint16_t offsetLow = 0;
    uint8_t offsetHigh = 0;

    uint32_t offsetWord() const { return (static_cast<uint32_t>(offsetHigh) << 16) | offsetLow; }
};

// int(u x 0xFFFF) in the low 16 bits and int(v x 0xFFFF) in the high 16 bits (u and v clamped to 0..1).
uint32_t packPolygonUv(float u, float v);

// One point as the operation keeps it: the four transformed values, then its pixel position.
struct ProjectedPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float px = 0.0f, py = 0.0f;
};

inline constexpr int kMaxProjectedPoints = 512;

// Projects n points through m (y negated first when flipY) and sends them to the renderer as one strip of
// n - 2 triangles with the packed texture words and the colour. False, and nothing drawn, when n is below 3,
// when a point lies behind the eye (w < 1e-6) or when the batch refuses the box around the points (clipped
// away or culled). More than kMaxProjectedPoints points are reported and draw nothing. `projected` (may be
// null) receives the points that were worked out.
bool drawProjectedPoints(BatchRenderer& renderer, const Matrix4& m, const Vector3* points, const uint32_t* uvWords,
                         int n, const std::shared_ptr<GpuTexture>& texture, uint32_t flags,
                         const PolygonColour& colour, bool flipY, ProjectedPoint* projected = nullptr);

} // namespace ql
