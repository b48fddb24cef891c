#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/MeshShape.h"

// The shapes the battle view draws besides clips: a line strip of a given width along a polyline (the
// aim paths, the mode line, the tethers), discs and rectangles; each rebuilds only when told to (the
// arena's tiles are TileMapView's).

namespace ql {

// The four vertices of a strip as the rectangle (x0, y0) – (x1, y1).
void setShapeQuad(ShapeStrip& strip, float x0, float y0, float x1, float y1);

// A polyline `width` units wide: each segment a quad across its direction (degenerate joins between
// segments). Fewer than two points draw nothing.
class LineStripShape : public MeshSprite {
public:
    explicit LineStripShape(float width = 50.0f) : width_(width) {}

    // Nothing when no point moved by more than 0.01 (a squared distance above 0.0001) and the count is the
    // same; otherwise rebuilds.
    void setPoints(const std::vector<float>& xy);
    // A path given as (x, y, height) triples of logic units, drawn through toView (a logic point to the
    // shape's units). Nothing when no logic point moved by more than 0.01 (a squared distance above
    // 0.0001) and the count is the same; otherwise the drawn points are made again and the strip rebuilds.
    using ViewPoint = std::function<void(float x, float y, float z, float& viewX, float& viewY)>;
    void setLogicPoints(const std::vector<float>& xyz, const ViewPoint& toView);
    // A new width rebuilds the strip.
    void setWidth(float width);
    float width() const { return width_; }
    int32_t pointCount() const { return static_cast<int32_t>(points_.size() / 2); }
    int getBuildCount() const { return builds_; }

private:
    void build();

    float width_;
    std::vector<float> points_;
    std::vector<float> logicPoints_; // the triples setLogicPoints was last given
    bool logicPointsSet_ = false;    // cleared by setPoints
    int builds_ = 0;
};

// A solid disc (an ellipse: y divided by the aspect) around the object's origin, of kSegments segments.
class DiscShape : public MeshSprite {
public:
    static constexpr int kSegments = 32;

    // Rebuilds only when a value changes.
    void setRadius(float radius, float aspect = 1.0f);
    float radius() const { return radius_; }

private:
    float radius_ = -1.0f;
    float aspect_ = 1.0f;
};

// A flat rectangle from (0, 0) to (width, height) in the object's units.
class RectShape : public MeshSprite {
public:
    // Rebuilds only when the size changes.
    void setSize(float width, float height);

private:
    float width_ = -1.0f;
    float height_ = -1.0f;
};


} // namespace ql
