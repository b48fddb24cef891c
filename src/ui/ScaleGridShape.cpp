#include <algorithm>
#include <cmath>

#include "ui/ShapeKinds.h"

namespace ql {

namespace {

// One axis of the grid mapping: positions in the items' space to positions that, once scaled by the clip,
// keep the outer parts at their authored size.
struct AxisMap {
    float b0 = 0.0f, b1 = 0.0f; // the items' extent
    float g0 = 0.0f, g1 = 0.0f; // the grid lines, inside the extent
    float e0 = 0.0f, e1 = 0.0f; // the outer parts' extents after the mapping
    bool identity = true;

    AxisMap(float low, float high, float gridLow, float gridHigh, float scale) : b0(low), b1(high) {
        if (!(b1 > b0) || !std::isfinite(b0) || !std::isfinite(b1)) {
            return; // nothing to map (or a broken extent): drawn as authored
        }
        g0 = std::isfinite(gridLow) ? std::min(std::max(gridLow, b0), b1) : b0;
        g1 = std::isfinite(gridHigh) ? std::min(std::max(gridHigh, g0), b1) : b1;
        if (!(scale > 0.0f) || !std::isfinite(scale) || scale == 1.0f) {
            return;
        }
        identity = false;
        const float c0 = g0 - b0;
        const float c1 = b1 - g1;
        e0 = c0 / scale;
        e1 = c1 / scale;
        const float outer = e0 + e1;
        if (outer > b1 - b0 && outer > 0.0f) { // no room for the middle: the outer parts share the extent
            const float k = (b1 - b0) / outer;
            e0 *= k;
            e1 *= k;
        }
    }

    float map(float x) const {
        if (identity) {
            return x;
        }
        if (x <= g0) {
            return g0 > b0 ? b0 + (x - b0) * e0 / (g0 - b0) : b0;
        }
        if (x >= g1) {
            return b1 > g1 ? b1 - (b1 - x) * e1 / (b1 - g1) : b1;
        }
        const float m0 = b0 + e0;
        const float m1 = b1 - e1;
        return m0 + (x - g0) * (m1 - m0) / (g1 - g0);
    }
};

// The cuts of [low, high] at the grid lines that lie strictly inside it: 2 to 4 positions.
int cuts(float low, float high, float g0, float g1, float out[4]) {
    int n = 0;
    out[n++] = low;
    if (g0 > low && g0 < high) out[n++] = g0;
    if (g1 > low && g1 < high && g1 != g0) out[n++] = g1;
    out[n++] = high;
    return n;
}

} // namespace

ScaleGridShape::ScaleGridShape(const std::vector<ShapeItem>* sharedItems, const QuadRect& grid)
    : Shape(sharedItems), grid_(grid) {}

ScaleGridShape::ScaleGridShape(std::vector<ShapeItem> items, const QuadRect& grid) : grid_(grid) {
    setItems(std::move(items));
}

void ScaleGridShape::layoutItems(const std::vector<ShapeItem>& items, const QuadRect& grid, float sx, float sy,
                                 std::vector<ShapeItem>& out) {
    out.clear();
    if (items.empty()) {
        return;
    }
    // The extent of the items that draw (an empty or inverted rectangle draws nothing).
    bool any = false;
    QuadRect bounds{0, 0, 0, 0};
    for (const ShapeItem& item : items) {
        if (!(item.rect.right > item.rect.left) || !(item.rect.bottom > item.rect.top)) {
            continue;
        }
        if (!any) {
            bounds = item.rect;
            any = true;
        }
        bounds.left = std::min(bounds.left, item.rect.left);
        bounds.top = std::min(bounds.top, item.rect.top);
        bounds.right = std::max(bounds.right, item.rect.right);
        bounds.bottom = std::max(bounds.bottom, item.rect.bottom);
    }
    const AxisMap mx(bounds.left, bounds.right, grid.left, grid.right, std::fabs(sx));
    const AxisMap my(bounds.top, bounds.bottom, grid.top, grid.bottom, std::fabs(sy));
    for (const ShapeItem& item : items) {
        const QuadRect& r = item.rect;
        if (!(r.right > r.left) || !(r.bottom > r.top)) {
            continue;
        }
        float xs[4];
        float ys[4];
        const int nx = cuts(r.left, r.right, mx.g0, mx.g1, xs);
        const int ny = cuts(r.top, r.bottom, my.g0, my.g1, ys);
        const float du = (item.uv.right - item.uv.left) / (r.right - r.left);
        const float dv = (item.uv.bottom - item.uv.top) / (r.bottom - r.top);
        for (int j = 0; j + 1 < ny; ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                ShapeItem piece = item;
                piece.rect = {mx.map(xs[i]), my.map(ys[j]), mx.map(xs[i + 1]), my.map(ys[j + 1])};
                piece.uv = {item.uv.left + (xs[i] - r.left) * du, item.uv.top + (ys[j] - r.top) * dv,
                            item.uv.left + (xs[i + 1] - r.left) * du, item.uv.top + (ys[j + 1] - r.top) * dv};
                if (piece.rect.right > piece.rect.left && piece.rect.bottom > piece.rect.top) {
                    out.push_back(std::move(piece));
                }
            }
        }
    }
}

bool ScaleGridShape::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                          uint32_t flags, float) {
    // The clip's own scale decides how far the outer parts are kept from stretching.
    float sx = 1.0f;
    float sy = 1.0f;
    if (const Sprite* clip = getParent()) {
        const Matrix2x3& m = clip->getMatrix();
        sx = std::hypot(m.a, m.b);
        sy = std::hypot(m.c, m.d);
    }
    layoutItems(items(), grid_, sx, sy, scratch_);
    return drawItemList(context, Matrix2x3::concat(parentMatrix, matrix_), parentColour, flags, scratch_);
}

} // namespace ql
