#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/DisplayObject.h"

// A shape drawn from segment lists (polylines) instead of quads: each list is a stroked line of
// straight segments in one colour. Strokes keep their width in pixels whatever the shape's scale: the
// stroke scale along each axis is the reference rectangle's length over its length on screen (times the
// draw's pixel scale), 1 when a length on screen is 0. Main thread only.

namespace ql {

struct PathPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct SegmentList {
    std::vector<PathPoint> points; // two or more points draw; fewer draw nothing
    std::array<float, 4> rgba{1, 1, 1, 1};
    float width = 2.0f; // the stroke's width in pixels
};

class PathShape : public Shape {
public:
    // The box a measure starts from: any point of a list grows it.
    static constexpr float kEmptyExtent = 100000.0f;

    void addSegmentList(SegmentList list) { lists_.push_back(std::move(list)); }
    void clearSegmentLists() { lists_.clear(); }
    const std::vector<SegmentList>& segmentLists() const { return lists_; }
    // The rectangle (in the shape's units) the stroke scale is measured against; the shape's own box of
    // 0..1 until set.
    void setReferenceRect(const QuadRect& rect) { reference_ = rect; }
    // Flags ORed into the draw flags of every segment (blend bits among them).
    void setPathFlags(uint32_t flags) { pathFlags_ = flags; }
    // The box of a list's points; {kEmptyExtent, kEmptyExtent, -kEmptyExtent, -kEmptyExtent} for none.
    static QuadRect measureExtent(const SegmentList& list);
    // The stroke scale along x and y of a draw through `matrix` at `pixelScale` (see the file comment).
    std::array<float, 2> strokeScale(const Matrix2x3& matrix, float pixelScale) const;
    // The last draw's list extents (one per list), for the layout that places the shape.
    const std::vector<QuadRect>& lastExtents() const { return extents_; }

    // Composes the matrix and colour with the parent's, ORs the path flags into the draw flags, measures
    // every list and draws each segment as a quad along it; true when any segment was drawn.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

private:
    std::vector<SegmentList> lists_;
    std::vector<QuadRect> extents_;
    QuadRect reference_{0, 0, 1, 1};
    uint32_t pathFlags_ = 0;
};

} // namespace ql
