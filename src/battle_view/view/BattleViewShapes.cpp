/*
 * Turns polylines, radii and sizes into triangle-strip vertices. The setters compare their input
 * with what was last stored and return early when it is unchanged; otherwise they store it, clear
 * the strips and fill new ones. A line strip's setters all meet in build(), which reads only
 * points_ and width_, so both must be stored before it runs. Each rebuild ends in
 * reserveScratch(), even when no strip was added.
 */
#include "battle_view/view/BattleViewShapes.h"

#include <cmath>


namespace ql {

void LineStripShape::setPoints(const std::vector<float>& xy) {
    if (xy.size() == points_.size()) {
        bool moved = false;
        // Measured against the points last stored, not last passed, so slow drift adds up until it
        // exceeds 0.01 and rebuilds.
        for (size_t i = 0; !moved && i + 1 < xy.size(); i += 2) {
            const float dx = xy[i] - points_[i], dy = xy[i + 1] - points_[i + 1];
            moved = !(dx * dx + dy * dy <= 0.0001f); // a point that is not a number counts as moved
        }
        if (!moved) {
            return;
        }
    }
    points_ = xy;
    // A trailing x without its y is dropped: five floats leave two points.
    if (points_.size() % 2 != 0) {
        points_.pop_back();
    }
    // points_ no longer comes from a logic path, so the next setLogicPoints must convert its path
    // again even if it repeats the last one.
    logicPoints_.clear();
    logicPointsSet_ = false;
    build();
}

void LineStripShape::setLogicPoints(const std::vector<float>& xyz, const ViewPoint& toView) {
    const size_t n = xyz.size() / 3;
    // The flag tells an empty path from none: without it, an empty path after setPoints would
    // match the cleared cache and leave the old line drawn.
    if (logicPointsSet_ && n * 3 == logicPoints_.size()) {
        bool moved = false;
        for (size_t i = 0; !moved && i < n; ++i) {
            const float dx = xyz[3 * i] - logicPoints_[3 * i], dy = xyz[3 * i + 1] - logicPoints_[3 * i + 1],
                        dz = xyz[3 * i + 2] - logicPoints_[3 * i + 2];
            moved = !(dx * dx + dy * dy + dz * dz <= 0.0001f); // a point that is not a number counts as moved
        }
        if (!moved) {
            return;
        }
    }
    // Only whole triples are kept: seven floats give n = 2 and six stored values.
    logicPoints_.assign(xyz.begin(), xyz.begin() + static_cast<std::ptrdiff_t>(n * 3));
    logicPointsSet_ = true;
    points_.assign(n * 2, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        if (toView) {
            toView(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], points_[2 * i], points_[2 * i + 1]);
        } else {
            points_[2 * i] = xyz[3 * i];
            points_[2 * i + 1] = xyz[3 * i + 1];
        }
    }
    build();
}

void LineStripShape::setWidth(float width) {
    // A width that is not finite keeps the previous one, since it would otherwise spread into the
    // vertex positions.
    if (width == width_ || !std::isfinite(width)) {
        return;
    }
    width_ = width;
    build();
}

void LineStripShape::build() {
    ++builds_;
    clearStrips();
    const size_t n = points_.size() / 2;
    if (n < 2) {
        reserveScratch();
        return;
    }
    // At most kMaxVertices: four vertices a segment.
    const size_t segments = std::min(n - 1, static_cast<size_t>(ShapeStrip::kMaxVertices / 4));
    ShapeStrip& strip = addStrip(static_cast<int>(segments * 4));
    const float half = width_ * 0.5f;
    for (size_t s = 0; s < segments; ++s) {
        const float ax = points_[2 * s], ay = points_[2 * s + 1];
        const float bx = points_[2 * s + 2], by = points_[2 * s + 3];
        const float dx = bx - ax, dy = by - ay;
        const float length = std::hypot(dx, dy);
        // The normal scaled to half the width: from (0, 0) to (10, 0) at width 4 it is (0, 2),
        // giving corners at y = 2 and y = -2. A zero-length segment gets a zero normal instead of
        // a division by zero, and its quad collapses to a point.
        const float nx = length > 0.0f ? -dy / length * half : 0.0f;
        const float ny = length > 0.0f ? dx / length * half : 0.0f;
        // a+n, a-n, b+n, b-n: two triangles; the next segment's first triangle joins the two (degenerate
        // when the segments meet at a point).
        strip.vertices[4 * s + 0].setPosition(ax + nx, ay + ny);
        strip.vertices[4 * s + 1].setPosition(ax - nx, ay - ny);
        strip.vertices[4 * s + 2].setPosition(bx + nx, by + ny);
        strip.vertices[4 * s + 3].setPosition(bx - nx, by - ny);
        for (int k = 0; k < 4; ++k) {
            strip.vertices[4 * s + static_cast<size_t>(k)].setUv(k / 2 == 0 ? 0.0f : 1.0f, k % 2 == 0 ? 0.0f : 1.0f);
        }
    }
    reserveScratch();
}

// The strip must already hold four vertices. The zigzag order makes the two triangles share the
// diagonal from (x1, y0) to (x0, y1).
void setShapeQuad(ShapeStrip& strip, float x0, float y0, float x1, float y1) {
    strip.vertices[0].setPosition(x0, y0);
    strip.vertices[1].setPosition(x1, y0);
    strip.vertices[2].setPosition(x0, y1);
    strip.vertices[3].setPosition(x1, y1);
}

void DiscShape::setRadius(float radius, float aspect) {
    if (radius == radius_ && aspect == aspect_) {
        return;
    }
    radius_ = radius;
    aspect_ = aspect;
    clearStrips();
    if (radius > 0.0f && std::isfinite(radius) && aspect != 0.0f && std::isfinite(aspect)) {
        // Rim and centre in turn: every other triangle is a slice, the ones between are empty.
        ShapeStrip& strip = addStrip(2 * kSegments + 1);
        // One step past the last slice, so the final rim point repeats the first and closes the
        // disc: 33 rim points and 32 centres fill the 65 vertices.
        for (int i = 0; i <= kSegments; ++i) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(kSegments);
            strip.vertices[static_cast<size_t>(2 * i)].setPosition(radius * std::cos(a), radius * std::sin(a) / aspect);
            if (i < kSegments) {
                strip.vertices[static_cast<size_t>(2 * i + 1)].setPosition(0.0f, 0.0f);
            }
        }
    }
    reserveScratch();
}

void RectShape::setSize(float width, float height) {
    // The stored size starts at -1 by -1, so a first call with 0 by 0 still builds.
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    clearStrips();
    setShapeQuad(addStrip(4), 0.0f, 0.0f, width, height);
    reserveScratch();
}

} // namespace ql
