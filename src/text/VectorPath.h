#pragma once

#include <array>
#include <vector>

// A 2D path of cubic Bézier subpaths with a transform applied to every stored point.
//
// Each segment holds its anchor and the control points on both sides: `incoming` ends the curve that
// arrives at the anchor, `outgoing` starts the curve that leaves it. Lines are stored as cubics.

namespace ql {

struct PathSegment {
    float x = 0, y = 0;                 // anchor
    float inX = 0, inY = 0;             // incoming control point
    float outX = 0, outY = 0;           // outgoing control point
    int style = 0;
};

struct Subpath {
    std::vector<PathSegment> segments;
    bool closed = false;
};

class VectorPath {
public:
    VectorPath();

    // Starts a new subpath (unless the last one is still empty) at (x, y).
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Closes the last subpath, with a line back to its start when the pen is not there already.
    void closePath();

    void setStyle(int style) { style_ = style; }
    // Column-major 4 x 4 matrix; points map as (m0 x + m4 y + m12, m1 x + m5 y + m13).
    void setTransform(const std::array<float, 16>& m) { transform_ = m; }
    const std::vector<Subpath>& subpaths() const { return subpaths_; }

private:
    void apply(float x, float y, float& ox, float& oy) const;

    std::vector<Subpath> subpaths_;
    float currentX_ = 0, currentY_ = 0;
    int style_ = 0;
    int subpathStyle_ = 0;
    std::array<float, 16> transform_;
};

} // namespace ql
