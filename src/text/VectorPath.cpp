/*
 * Builds subpaths whose stored points are already transformed, while the pen stays in the caller's
 * coordinates. Both lines and curves go through curveTo, which maps its points with the transform
 * set at that moment, so a later setTransform leaves stored points alone.
 */
#include "text/VectorPath.h"

namespace ql {

namespace {

constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

VectorPath::VectorPath() : transform_(kIdentity) {}

void VectorPath::apply(float x, float y, float& ox, float& oy) const {
    const auto& m = transform_;
    ox = m[0] * x + m[4] * y + m[12];
    oy = m[1] * x + m[5] * y + m[13];
}

void VectorPath::moveTo(float x, float y) {
    // An empty last subpath is reused, so repeated moves leave no empty ones behind.
    if (subpaths_.empty() || !subpaths_.back().segments.empty()) subpaths_.emplace_back();
    currentX_ = x;
    currentY_ = y;
    subpathStyle_ = style_;
}

void VectorPath::lineTo(float x, float y) {
    // Control points at one and two thirds keep the cubic straight: from 0 to 9 they lie at 3 and
    // 6.
    curveTo((x + 2 * currentX_) / 3, (y + 2 * currentY_) / 3, (2 * x + currentX_) / 3, (2 * y + currentY_) / 3, x, y);
}

void VectorPath::curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (subpaths_.empty()) subpaths_.emplace_back();
    float sx, sy, a1x, a1y, a2x, a2y, ex, ey;
    apply(currentX_, currentY_, sx, sy);
    apply(c1x, c1y, a1x, a1y);
    apply(c2x, c2y, a2x, a2y);
    apply(x, y, ex, ey);
    std::vector<PathSegment>& segments = subpaths_.back().segments;
    // The first curve also stores its start anchor; later ones only set the outgoing point of the
    // anchor they leave.
    if (segments.empty()) {
        segments.push_back(PathSegment{sx, sy, 0, 0, a1x, a1y, style_});
    } else {
        segments.back().outX = a1x;
        segments.back().outY = a1y;
    }
    const float dx = x - currentX_, dy = y - currentY_;
    // A step shorter than 0.01, before the transform, adds no anchor, though the pen still moves.
    if (dx * dx + dy * dy >= 1e-4f) segments.push_back(PathSegment{ex, ey, a2x, a2y, a1x, a1y, subpathStyle_});
    currentX_ = x;
    currentY_ = y;
}

void VectorPath::closePath() {
    if (subpaths_.empty() || subpaths_.back().segments.empty()) return;
    float cx, cy;
    apply(currentX_, currentY_, cx, cy);
    Subpath& subpath = subpaths_.back();
    // A copy, because lineTo may grow the vector and move its elements.
    const PathSegment first = subpath.segments.front();
    const float dx = cx - first.x, dy = cy - first.y;
    // An end within 0.0001 of the start is snapped onto it instead of getting a tiny closing line.
    if (dx * dx + dy * dy < 1e-8f) {
        subpath.segments.back().x = first.x;
        subpath.segments.back().y = first.y;
    } else {
        // The closing line is drawn in stored (transformed) coordinates; the pen and the transform are
        // the caller's again afterwards.
        const std::array<float, 16> saved = transform_;
        const float penX = currentX_, penY = currentY_;
        transform_ = kIdentity;
        currentX_ = cx;
        currentY_ = cy;
        lineTo(first.x, first.y);
        transform_ = saved;
        currentX_ = penX;
        currentY_ = penY;
    }
    subpaths_.back().closed = true;
}

} // namespace ql
