/*
 * Draws polylines as thin rotated quads, one per segment, through the inherited item drawing. draw
 * composes the matrix once, refills extents_, and takes from strokeScale the factors that keep a
 * stroke's pixel width steady while the shape is scaled. Colour and width belong to each list;
 * path flags and reference rectangle hold for the whole shape.
 */
#include "ui/PathShape.h"

#include <algorithm>
#include <cmath>

#include "ui/DrawContext.h"

namespace ql {

// Starts inside out, so the first point sets all four sides: (2,3) and (5,1) give left 2, top 1,
// right 5, bottom 3. The stroke's width is not included.
QuadRect PathShape::measureExtent(const SegmentList& list) {
    QuadRect box{kEmptyExtent, kEmptyExtent, -kEmptyExtent, -kEmptyExtent};
    for (const PathPoint& p : list.points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// A reference 100 wide under a = 2, b = 0 and pixel scale 1 is 200 on screen, so the factor is
// 0.5: a stroke of width 4 becomes 2 units, which is 4 pixels again.
std::array<float, 2> PathShape::strokeScale(const Matrix2x3& matrix, float pixelScale) const {
    const float width = reference_.right - reference_.left;
    const float height = reference_.bottom - reference_.top;
    // The reference rectangle's two sides through the matrix (its linear part only).
    const float onScreenX = std::hypot(matrix.a * width, matrix.b * width) * pixelScale;
    const float onScreenY = std::hypot(matrix.c * height, matrix.d * height) * pixelScale;
    return {onScreenX > 0.0f ? std::fabs(width) / onScreenX : 1.0f, onScreenY > 0.0f ? std::fabs(height) / onScreenY : 1.0f};
}

bool PathShape::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                     uint32_t flags, float) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    const uint32_t drawFlags = flags | pathFlags_;
    extents_.clear();
    for (const SegmentList& list : lists_) {
        extents_.push_back(measureExtent(list));
    }
    const std::array<float, 2> scale = strokeScale(matrix, context.pixelScale);
    bool any = false;
    std::vector<ShapeItem> quad(1);
    for (const SegmentList& list : lists_) {
        quad[0].rgba = list.rgba;
        for (size_t i = 1; i < list.points.size(); ++i) {
            const PathPoint& from = list.points[i - 1];
            const PathPoint& to = list.points[i];
            const float dx = to.x - from.x;
            const float dy = to.y - from.y;
            const float length = std::hypot(dx, dy);
            // Written as a negation so that a NaN length is skipped too.
            if (!(length > 0.0f)) {
                continue; // a repeated point has no direction
            }
            // The segment's frame: x along it, y across it, the stroke's half width across in the
            // scale of the axis the across direction leans on most.
            const float ux = dx / length;
            const float uy = dy / length;
            const float across = list.width * 0.5f * (std::fabs(ux) >= std::fabs(uy) ? scale[1] : scale[0]);
            Matrix2x3 segment;
            segment.a = ux;
            segment.b = uy;
            segment.c = -uy;
            segment.d = ux;
            segment.tx = from.x;
            segment.ty = from.y;
            quad[0].rect = {0.0f, -across, length, across};
            // The draw call stands left of ||, so it runs for each segment; the other way round,
            // drawing would stop after the first success.
            any = drawItemList(context, Matrix2x3::concat(matrix, segment), parentColour, drawFlags, quad) || any;
        }
    }
    return any;
}

} // namespace ql
