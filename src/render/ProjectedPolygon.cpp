/*
 * Projects a strip of 3-D points to pixels on the CPU and feeds it to the 2-D batch. The points
 * are first worked out into a local buffer together with their bounding box; the batch then
 * accepts or refuses that box, and vertices are added only after it accepts. A failure before that
 * point therefore leaves no half-built run.
 */
#include "render/ProjectedPolygon.h"

#include <algorithm>
#include <cmath>

#include "core/Color.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/BatchRenderer.h"

namespace ql {

uint32_t packPolygonUv(float u, float v) {
    const auto unit = [](float t) {
        // Infinities and NaN become 0 before the integer conversion, which is undefined for them.
        // For u 0.5 and v 1 the word is 0xFFFF7FFF.
        const float c = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
        return static_cast<uint32_t>(static_cast<int>(c * 65535.0f)) & 0xFFFFu;
    };
    return unit(u) | (unit(v) << 16);
}

bool drawProjectedPoints(BatchRenderer& renderer, const Matrix4& m, const Vector3* points, const uint32_t* uvWords,
                         int n, const std::shared_ptr<GpuTexture>& texture, uint32_t flags,
                         const PolygonColour& colour, bool flipY, ProjectedPoint* projected) {
    // The local buffer has a fixed size, so this limit must hold before a point is written.
    if (n > kMaxProjectedPoints) {
        reportError(String::format("projected polygon of %d points: at most %d fit", n, kMaxProjectedPoints));
        return false;
    }
    if (points == nullptr || uvWords == nullptr || n < 3) {
        return false;
    }
    std::array<ProjectedPoint, kMaxProjectedPoints> buffer;
    QuadRect bounds{10000000.0f, 10000000.0f, -10000000.0f, -10000000.0f};
    const float s = renderer.scale();
    // Stands in for a zero scale only as the divisor; the pixel positions below still use s
    // itself.
    const float sd = s != 0.0f ? s : 0.1f;
    // Insets are divided by the scale to reach stage units: a stage 960 wide with insets of 44 on
    // both sides at scale 2 leaves 960 - 44 = 916.
    const float usableX = static_cast<float>(
        renderer.stageWidth() - static_cast<int>((renderer.insetLeft() + renderer.insetRight()) / sd));
    const float usableY = static_cast<float>(
        renderer.stageHeight() - static_cast<int>((renderer.insetTop() + renderer.insetBottom()) / sd));
    for (int i = 0; i < n; ++i) {
        const Vector3& p = points[i];
        const Vector4 t = m.transformVector4Copy({p.x, flipY ? -p.y : p.y, p.z, 1.0f});
        // Written as a negated comparison so that a NaN w fails too.
        if (!(t.w >= 1e-6f)) {
            return false; // behind the eye (or not a number): the bounds are dropped
        }
        ProjectedPoint& out = buffer[static_cast<size_t>(i)];
        // Clip x from -1 to 1 runs left to right and clip y from 1 to -1 runs top to bottom. At
        // scale 2 and usable width 916, x / w = 0 gives pixel 916.
        out = {t.x, t.y, t.z, t.w, s * (t.x / t.w + 1.0f) * usableX * 0.5f, s * (1.0f - t.y / t.w) * usableY * 0.5f};
        bounds.left = std::min(bounds.left, out.px);
        bounds.top = std::min(bounds.top, out.py);
        bounds.right = std::max(bounds.right, out.px);
        bounds.bottom = std::max(bounds.bottom, out.py);
    }
    // Copied before the batch is asked, so the caller gets the points even when the box is
    // refused. The array must hold n entries.
    if (projected != nullptr) {
        std::copy(buffer.begin(), buffer.begin() + n, projected);
    }
    if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right) ||
        !std::isfinite(bounds.bottom) || !renderer.beginQuadRun(texture, flags, bounds)) {
        return false;
    }
    const std::array<float, 4> rgba = unpackRgba(colour.multiplier);
    const uint32_t offset = colour.offsetWord();
    // An offsetHigh of 0x12 and an offsetLow of 0x3456 become the bytes 0x12, 0x34, 0x56 and 0.
    const std::array<uint8_t, 4> second{static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8),
                                        static_cast<uint8_t>(offset), 0};
    renderer.beginPolygon(n - 2);
    for (int i = 0; i < n; ++i) {
        const ProjectedPoint& q = buffer[static_cast<size_t>(i)];
        const uint32_t word = uvWords[i];
        renderer.addStripVertex({q.px, q.py},
                                {static_cast<float>(word & 0xFFFFu) / 65535.0f, static_cast<float>(word >> 16) / 65535.0f},
                                rgba, second);
    }
    renderer.endQuadRun();
    return true;
}

} // namespace ql
